#pragma once
// A model of the robot's colour sensor: from a cube state, the 54 red, green
// and blue readings a scan would report (facelet = 9 * face + reading,
// reading 8 the centre). Deterministic for a given seed. Used by tests, the
// recognition benchmark and the robot stand-in.

#include <cstdint>
#include <string>

class cube;

struct sensor_rgb {
  int r, g, b;
};

// Base reading of each colour, by colour number (colour_names.h).
struct sensor_palette {
  sensor_rgb colour[6];
};

// red 220,60,40; blue 40,60,180; orange 240,130,40; green 50,170,80;
// white 230,230,220; yellow 220,220,60.
sensor_palette default_palette();

// Reads a palette file: one colour per line, "<name> <r> <g> <b>", the name
// a colour word (red, blue, orange, green, white, yellow) or its letter;
// '#' starts a comment. Colours not named keep their value in p. Returns
// false and sets err on a malformed line or an unreadable file.
bool read_palette(const std::string& path, sensor_palette& p, std::string& err);

struct sensor_model {
  sensor_palette palette = default_palette();
  // Colour shown by face f (the colour of its centre); any permutation.
  int face_colour[6] = {0, 1, 2, 3, 4, 5};
  // Overall gain on every reading: the sensor's distance from the cube.
  double brightness = 1.0;
  // Each face's gain is drawn uniformly from [1 - face_spread, 1 + face_spread].
  double face_spread = 0.0;
  // Each facelet's gain is drawn uniformly from [1 - facelet_spread, 1 + facelet_spread].
  double facelet_spread = 0.0;
  // Added to every centre reading after the gains: centre caps differ from stickers.
  sensor_rgb centre_offset = {0, 0, 0};
  // Standard deviation of the Gaussian noise added to every channel.
  double noise = 0.0;
  uint64_t seed = 1;
};

// The typical sensor of the tests and benchmarks: a few counts of noise
// (3), face and facelet gains within 4 %, centre caps 6 counts brighter in
// each channel; the default palette and colouring.
sensor_model typical_sensor(uint64_t seed = 1);

// The largest reading a channel can hold; readings are clamped to 0..max.
constexpr int sensor_max_reading = 32767;

struct sensor_scan {
  int r[54], g[54], b[54];
};

// The readings of a scan of c: sticker k of face f shows the colour of face
// c.sticker[f][k]; the centre of face f shows face_colour[f].
sensor_scan scan_cube(const cube& c, const sensor_model& m);

// Copies a scan into the solver's scan arrays r, g, b.
void load_scan(const sensor_scan& s);
