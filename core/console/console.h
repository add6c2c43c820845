// The console: records out, lines and keys in, in one of two modes chosen at
// start-up from standard output.
//
// Terminal mode (standard output is a terminal) clears the screen and moves the
// cursor with ANSI escape sequences and reads single keys in raw mode; the
// terminal's settings are always restored. Plain mode (a pipe or a file) writes
// no escape sequences at all: clearing the screen writes a form feed on a line of
// its own, cursor moves only end an open line, and a line read that answers an
// open prompt ends that line, as the echo of RETURN would.
//
// Every record begins with a carriage-control blank that is not shown: a record
// is displayed from its second character. End of input at any read ends the
// program with status 1.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/console/format.h"
#include "core/console/free_input.h"
#include "core/console/line_editor.h"

namespace zarb {

enum class ConsoleMode { Terminal, Plain };

// Whether lines typed at a terminal are edited (line_editor.h): in terminal
// mode when both streams are terminals, unless Off.
enum class LineEditing { AtTerminal, Off };

class Console {
 public:
  // in/out are the streams read and written; echoAnswers writes each line read
  // after its prompt (for a terminal fed from a pipe).
  Console(std::FILE* in, std::FILE* out, ConsoleMode mode, bool echoAnswers = false,
          LineEditing editing = LineEditing::AtTerminal);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // The mode for the process's own standard streams.
  static ConsoleMode modeForStdout();

  ConsoleMode mode() const { return mode_; }

  // --- output -------------------------------------------------------------
  void record(std::string_view rec);  // a whole record; the line ends
  void prompt(std::string_view rec);  // a record that stays open for the answer
  // formatRecord, then record() or prompt() as the format's backslash says.
  void print(std::string_view format, std::initializer_list<FormatItem> items = {});
  void show(const Record& rec);
  void line(std::string_view text);  // a text written without a layout
  void emptyLine() { record(" "); }
  void put(std::string_view chars);  // characters at the cursor, as they stand
  void putChar(int code);
  void endLine();

  void setTextMode();
  void setGraphicsMode();
  void setCursor(int row, int column);
  // Terminal mode: a picture of the whole screen follows from the top left
  // corner; the screen redrawn after a stop (Ctrl-Z, fg) is that picture alone.
  void beginFrame();

  // Output is written in blocks; it is flushed before every read and every
  // pause (a wait for a plot window's keys, a long run's progress).
  void flush();

  // --- input --------------------------------------------------------------
  std::string readLine();
  std::string readText(int width);  // (Aw): the first w characters, blank padded
  // One key without echo; RETURN is 13. In terminal mode the arrow keys give
  // the letters they stand for and other escape sequences are passed over
  // whole (keys.h); plain mode reads the bytes as they stand.
  int getKey();
  // The same, and at a terminal the wait also ends when the terminal's size
  // has changed since resizeCount() gave `since`: kTerminalResized then.
  static constexpr int kTerminalResized = 0x10000;
  int getKeyOrResize(std::optional<unsigned> since);
  unsigned resizeCount() const;

  // Terminal mode on a terminal only: sends request and returns the answer,
  // which begins with answerStart, goes on in digits and semicolons and ends
  // with terminator; nothing when the terminal does not answer within
  // timeoutMs. Every other byte that comes meanwhile (typed or pasted ahead)
  // is kept as input. A request is sent at most once: later calls return the
  // first answer. When input is already waiting the query is not sent (those
  // bytes could not be told from an answer) and nothing is returned, so a
  // later call may ask; input in the stream's own buffer is not seen, so the
  // programs read a terminal unbuffered. Plain mode returns nothing at once.
  std::string queryTerminal(std::string_view request, std::string_view answerStart, char terminator,
                            int timeoutMs);

  // The size of the terminal that standard output shows on: text columns and
  // rows, and the pixels of its text area when the terminal reports them
  // (0 otherwise). Nothing in plain mode or off a terminal.
  struct TerminalSize {
    int columns = 0;
    int rows = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
  };
  std::optional<TerminalSize> terminalSize() const;

  // Whether a read would find input at once: bytes held back, buffered or
  // waiting on the descriptor, or its end. inputDescriptor is the descriptor
  // to wait on for more.
  bool inputReady();
  int inputDescriptor() const;

  // Prints the prompt and reads free-form numbers into the targets, printing
  // the same prompt again until they can be read; reals may carry a unit
  // prefix (free_input.h). Before the prompt is repeated one line says what
  // it expects: the expectation given, or else expectationLine's. With
  // carried text (the rest of an earlier line that answers this prompt
  // ahead), that text is shown after the prompt and read first; afterwards
  // carried holds what the read left of it, for the next prompt of the same
  // dialogue.
  void readNumbers(std::string_view promptRecord, std::span<const NumberTarget> targets,
                   std::string* carried = nullptr, std::string_view expectation = {});
  // Prints the prompt and reads an integer from the first columns of the line
  // (Iw), printing the prompt again until one can be read.
  int readIntegerField(std::string_view promptRecord, int width);
  // Prints the prompt and reads one free-form whole number until it lies in
  // [low, high]; "Expected a whole number from low to high" before each repeat.
  int readIntegerInRange(std::string_view promptRecord, int low, int high);

  // A pause to read what was just written before the screen is cleared:
  // "Hit <RETURN> to continue." and one line read, when a person types at a
  // terminal. Elsewhere (plain mode, or answers from a pipe) nothing is
  // written or read, so that a script follows the dialogue without the pause.
  void pauseToRead();

  // Ends the program because standard input ended.
  [[noreturn]] void endOfInput();

 private:
  void writeRaw(std::string_view s);
  void endAnswer(std::string_view text, bool show);
  void enterRawKeys();
  void leaveRawKeys();
  int followingKeyByte();
  void redrawScreen();
  int readByte();  // the input held back first, then the stream; EOF at its end
  bool inputWaiting();

  struct TerminalAnswer {
    std::string request;
    std::string answer;
  };

  // Terminal mode: what was written since the screen was last cleared, written
  // again when a key wait comes back from a stop. Past the cap (a long readout
  // of sixel pictures that began no frame) nothing is redrawn.
  static constexpr std::size_t kMaxReplay = 4u << 20;
  std::string replay_;
  bool replayLost_ = false;

  std::FILE* in_;
  std::FILE* out_;
  ConsoleMode mode_;
  bool echoAnswers_;
  bool lineOpen_ = false;
  std::string held_;  // input read while waiting for a terminal's answer, or a key's left-over byte
  std::vector<TerminalAnswer> answers_;  // requests already sent, with their answers
  // The text of the line written so far, for the line editor to draw again
  // as its prompt; not known after escape sequences other than a clear or a
  // move to the first column.
  std::string openText_;
  bool openTextKnown_ = true;
  std::unique_ptr<LineEditor> editor_;  // terminal mode on a terminal: lines are edited
  std::string readEditedLine();
};

// Converts the first n characters to upper case ("a" to "z" only).
void upcase(std::string& text, std::size_t n);
char upcaseChar(char c);

}  // namespace zarb
