// The line editor on libedit (BSD editline), in its emacs key map: the arrow
// keys, Home/End, Delete and Backspace edit the line, Up and Down step through
// the answers given so far in this run. No startup file (~/.editrc) is read,
// so the keys are the same for everybody.
#include <cerrno>
#include <cstdio>
#include <clocale>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <histedit.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#include "core/console/line_editor.h"

namespace zarb {
namespace {

constexpr int kHistorySize = 200;

// Set by SIGCONT while a line is being edited: the job was stopped and
// resumed, and the shell has put the terminal back into its own mode.
volatile std::sig_atomic_t g_resumed = 0;

extern "C" void noteResume(int) { g_resumed = 1; }

// Keys that terminals send in more than one way; libedit binds the ones the
// terminal's description names, these cover the others.
struct KeyBinding {
  const char* keys;
  const char* command;
};
constexpr KeyBinding kBindings[] = {
    {"\033[H", "ed-move-to-beg"},       {"\033OH", "ed-move-to-beg"},      {"\033[1~", "ed-move-to-beg"},
    {"\033[7~", "ed-move-to-beg"},      {"\033[F", "ed-move-to-end"},      {"\033OF", "ed-move-to-end"},
    {"\033[4~", "ed-move-to-end"},      {"\033[8~", "ed-move-to-end"},     {"\033[3~", "ed-delete-next-char"},
    {"\033[A", "ed-prev-history"},      {"\033[B", "ed-next-history"},     {"\033[C", "ed-next-char"},
    {"\033[D", "ed-prev-char"},         {"\033OA", "ed-prev-history"},     {"\033OB", "ed-next-history"},
    {"\033OC", "ed-next-char"},         {"\033OD", "ed-prev-char"},        {"^R", "ed-redisplay"},
};

class LibeditLineEditor : public LineEditor {
 public:
  LibeditLineEditor(std::FILE* in, std::FILE* out) : in_(in), fd_(fileno(in)) {
    // Multibyte input (a typed µ) is read and shown in the user's encoding;
    // where that is plain ASCII (no locale set), in UTF-8, which nearly every
    // terminal sends. The line comes back in that encoding.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    history_ = history_init();
    el_ = el_init("zarb", in, out, stderr);
    if (!history_ || !el_) return;
    HistEvent ev;
    history(history_, &ev, H_SETSIZE, kHistorySize);
    history(history_, &ev, H_SETUNIQUE, 1);
    el_set(el_, EL_CLIENTDATA, this);
    el_set(el_, EL_EDITOR, "emacs");
    el_set(el_, EL_SIGNAL, 0);  // the console restores the terminal on signals itself
    el_set(el_, EL_PROMPT, &LibeditLineEditor::promptOf);
    el_set(el_, EL_HIST, history, history_);
    el_set(el_, EL_GETCFN, &LibeditLineEditor::readChar);
    for (const KeyBinding& b : kBindings) el_set(el_, EL_BIND, b.keys, b.command, nullptr);
  }

  ~LibeditLineEditor() override {
    if (el_) el_end(el_);
    if (history_) history_end(history_);
  }

  bool usable() const { return el_ && history_; }

  std::optional<std::string> readLine(std::string_view prompt, std::string& pending) override {
    prompt_ = prompt;
    pending_ = &pending;
    decoder_ = std::mbstate_t{};
    editMode_ = false;
    struct sigaction resume {}, previous{};
    resume.sa_handler = noteResume;
    sigemptyset(&resume.sa_mask);
    resume.sa_flags = 0;  // no restart: a resume ends the wait for a key
    sigaction(SIGCONT, &resume, &previous);
    int count = 0;
    const char* text = el_gets(el_, &count);
    sigaction(SIGCONT, &previous, nullptr);
    pending_ = nullptr;
    if (!text || count <= 0) return std::nullopt;
    std::string line(text, static_cast<std::size_t>(count));
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) {
      HistEvent ev;
      history(history_, &ev, H_ENTER, line.c_str());
    }
    return line;
  }

 private:
  static LibeditLineEditor& self(EditLine* el) {
    void* data = nullptr;
    el_get(el, EL_CLIENTDATA, &data);
    return *static_cast<LibeditLineEditor*>(data);
  }

  static char* promptOf(EditLine* el) { return self(el).prompt_.data(); }

  // Reads the next character. After a stop and resume the terminal mode that
  // libedit set is put back, and the line is drawn again (Ctrl-R).
  static int readChar(EditLine* el, wchar_t* c) {
    LibeditLineEditor& e = self(el);
    if (!e.editMode_) {
      e.editMode_ = tcgetattr(e.fd_, &e.editTermios_) == 0;
    }
    for (;;) {
      if (g_resumed) {
        g_resumed = 0;
        if (e.editMode_) tcsetattr(e.fd_, TCSADRAIN, &e.editTermios_);
        *c = L'\x12';
        return 1;
      }
      // Pending bytes first, then through the stream, so that keys it holds come next.
      int got = EOF;
      if (e.pending_ && !e.pending_->empty()) {
        got = static_cast<unsigned char>(e.pending_->front());
        e.pending_->erase(0, 1);
      } else {
        got = std::getc(e.in_);
      }
      if (got == EOF) {
        const bool interrupted = std::ferror(e.in_) && errno == EINTR;
        std::clearerr(e.in_);
        if (interrupted) continue;
        return 0;
      }
      const char byte = static_cast<char>(got);
      wchar_t wc = 0;
      const std::size_t r = std::mbrtowc(&wc, &byte, 1, &e.decoder_);
      if (r == static_cast<std::size_t>(-2)) continue;  // more bytes of one character to come
      if (r == static_cast<std::size_t>(-1)) {          // not the encoding's: take the byte as it is
        e.decoder_ = std::mbstate_t{};
        wc = static_cast<unsigned char>(byte);
      }
      *c = wc;
      return 1;
    }
  }

  std::FILE* in_;
  int fd_;
  EditLine* el_ = nullptr;
  History* history_ = nullptr;
  std::string prompt_;
  std::string* pending_ = nullptr;
  std::mbstate_t decoder_{};
  bool editMode_ = false;
  termios editTermios_{};
};

}  // namespace

std::unique_ptr<LineEditor> openLineEditor(std::FILE* in, std::FILE* out) {
  if (!in || !out || !isatty(fileno(in)) || !isatty(fileno(out))) return nullptr;
  auto editor = std::make_unique<LibeditLineEditor>(in, out);
  if (!editor->usable()) return nullptr;
  return editor;
}

}  // namespace zarb
