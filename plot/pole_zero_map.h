// The pole-zero map: the s-plane with a cross for every pole and a ring for
// every zero, a multiplicity written beside a mark that stands for more than
// one root, both axes through the origin (the jw axis drawn bold), tick
// labels in the plots' number format, and a readout of the mark nearest a
// cursor. The scale is the same on both axes, so roots on a circle show on a
// circle. The first view holds every root; roots spread over many decades
// crowd the origin, so Z and O zoom in and out about it (the roots beyond the
// frame are counted) and P shows the plane in log-polar form: the angle of
// each root kept, its distance from the centre the decades of its magnitude.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot/graphics.h"

namespace zarb {

class PlotDisplay;

struct MapPoint {
  double re = 0.0;
  double im = 0.0;
  int multiplicity = 1;
  bool pole = true;  // else a zero
};

struct PoleZeroMap {
  std::vector<MapPoint> points;
  std::string_view title = "Poles and zeros";
};

// Adds the roots of a polynomial as found (an exact repeated root as equal
// values), equal ones as one point of their multiplicity.
void addRoots(PoleZeroMap& map, std::span<const double> re, std::span<const double> im, bool pole);

enum class MapScale { Linear, LogPolar };

struct MapView {
  MapScale scale = MapScale::Linear;
  int zoom = 0;  // decades zoomed in about the origin (linear scale)
  std::optional<DotPoint> cursor;  // the readout's cursor, once a key has moved it
};

// The decades between the smallest and the largest magnitude of a nonzero
// root (0 with fewer than two such roots), rounded up.
int decadeSpread(const PoleZeroMap& map);

// How many roots' marks lie beyond the frame of the view.
int pointsBeyond(const PoleZeroMap& map, const MapView& view);

// The mark nearest a dot of the screen among those in the frame, if any.
std::optional<std::size_t> nearestPoint(const PoleZeroMap& map, const MapView& view, DotPoint at);

// The keys of the map, on its last row (with a note on the roots the view
// crowds or leaves out after them; the note on the decades names Z and P).
inline constexpr std::string_view kMapKeysLinear = "RETURN ends, L/R/U/D readout, Z/O zoom, P log-polar";
inline constexpr std::string_view kMapKeysMoving = "RETURN ends, L/R/U/D readout";
inline constexpr std::string_view kMapKeysPolar = "RETURN ends, L/R/U/D readout, P linear";

// The drawing of one view (no waiting), for tests.
void drawPoleZeroMap(PlotDisplay& display, const PoleZeroMap& map, const MapView& view);

// Draws the map, writes its CSV table (with --csv), and takes keys until
// RETURN; returns in text mode.
void showPoleZeroMap(PlotDisplay& display, const PoleZeroMap& map, std::string_view csvName);

// The map's points as a CSV table: kind, real part, imaginary part, multiplicity.
std::string poleZeroCsv(const PoleZeroMap& map);

}  // namespace zarb
