/*
 * Computes the readings of a simulated colour scan from a cube state, a palette and a seeded
 * generator. scan_cube looks up the base colour of each facelet, multiplies it by the gains, adds
 * the centre offset and the noise, and clamps the result to what a channel can hold. read_palette
 * can replace base colours beforehand, and load_scan copies a finished scan into the arrays shared
 * with the solver.
 */
#include "sim/sensor_model.h"

#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "colour/colour_names.h"
#include "colour/scan_data.h"
#include "cube/cube.h"

namespace {

// splitmix64: small, fast and the same on every platform, unlike the
// standard library's distributions.
struct rng {
  uint64_t s;
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  // Standard normal (Box-Muller).
  double normal() {
    const double u = 1.0 - uniform();  // (0, 1]
    const double v = uniform();
    // Takes the cosine value of the pair and drops the sine one, so a call costs two draws and
    // keeps nothing for the next.
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
  }
};

int clamp_reading(double x) {
  // Written as a negation so that NaN gives 0 as well. The upper limit is tested before rounding,
  // which keeps huge values out of lround and the int.
  if (!(x > 0.0)) return 0;
  if (x >= sensor_max_reading) return sensor_max_reading;
  return static_cast<int>(std::lround(x));
}

}  // namespace

sensor_palette default_palette() {
  sensor_palette p;
  p.colour[0] = {220, 60, 40};    // red
  p.colour[1] = {40, 60, 180};    // blue
  p.colour[2] = {240, 130, 40};   // orange
  p.colour[3] = {50, 170, 80};    // green
  p.colour[4] = {230, 230, 220};  // white
  p.colour[5] = {220, 220, 60};   // yellow
  return p;
}

bool read_palette(const std::string& path, sensor_palette& p, std::string& err) {
  std::ifstream in(path);
  if (!in) {
    err = "cannot open palette file " + path;
    return false;
  }
  // Lines are stored in a copy, so a malformed line leaves p as it was even when good lines came
  // before it.
  sensor_palette out = p;
  std::string line;
  int line_no = 0;
  while (std::getline(in, line)) {
    ++line_no;
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream ls(line);
    std::string name;
    if (!(ls >> name)) continue;
    int colour = -1;
    for (int c = 0; c < 6; ++c) {
      if (name == colour_names[c] || (name.size() == 1 && name[0] == colour_letters[c])) colour = c;
    }
    sensor_rgb v;
    std::string extra;
    // The read of extra succeeds when something follows the three numbers, so "red 220 60 40 5" is
    // refused.
    if (colour < 0 || !(ls >> v.r >> v.g >> v.b) || (ls >> extra) || v.r < 0 || v.g < 0 ||
        v.b < 0 || v.r > sensor_max_reading || v.g > sensor_max_reading ||
        v.b > sensor_max_reading) {
      err = path + ":" + std::to_string(line_no) + ": expected \"<colour> <r> <g> <b>\" with readings 0.." +
            std::to_string(sensor_max_reading);
      return false;
    }
    out.colour[colour] = v;
  }
  p = out;
  return true;
}

sensor_model typical_sensor(uint64_t seed) {
  sensor_model m;
  m.noise = 3;
  m.face_spread = 0.04;
  m.facelet_spread = 0.04;
  m.centre_offset = {6, 6, 6};
  m.seed = seed;
  return m;
}

sensor_scan scan_cube(const cube& c, const sensor_model& m) {
  // The generator starts afresh from m.seed on each call, so repeated scans of one cube with one
  // model are identical; vary the seed to vary them. The draws run face gains, facelet gains,
  // noise, and reordering them changes the results of existing seeds.
  rng rand{m.seed};
  double face_gain[6];
  // Maps [0, 1) to [-1, 1) before scaling: with a spread of 0.04, a draw of 0.75 gives a gain of
  // 1.02.
  for (double& fg : face_gain) fg = 1.0 + m.face_spread * (2.0 * rand.uniform() - 1.0);
  double facelet_gain[54];
  for (double& fg : facelet_gain) fg = 1.0 + m.facelet_spread * (2.0 * rand.uniform() - 1.0);

  sensor_scan s;
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 9; ++k) {
      const int i = 9 * f + k;
      // A centre shows its own face, so sticker is not indexed with 8.
      const int shown_face = k == 8 ? f : c.sticker[f][k];
      const sensor_rgb base = m.palette.colour[m.face_colour[shown_face]];
      const double gain = m.brightness * face_gain[f] * facelet_gain[i];
      double red = base.r * gain;
      double green = base.g * gain;
      double blue = base.b * gain;
      if (k == 8) {
        // Brightness does not scale the offset: at brightness 0.5 and no spread, a base of 220
        // gives 110, and an offset of 6 makes it 116.
        red += m.centre_offset.r;
        green += m.centre_offset.g;
        blue += m.centre_offset.b;
      }
      // Noise is always drawn, so a given seed gives the same gains and
      // offsets whatever the noise level.
      red += m.noise * rand.normal();
      green += m.noise * rand.normal();
      blue += m.noise * rand.normal();
      s.r[i] = clamp_reading(red);
      s.g[i] = clamp_reading(green);
      s.b[i] = clamp_reading(blue);
    }
  }
  return s;
}

// Overwrites the previous scan. The byte counts are those of the destination arrays, so these must
// match the int[54] arrays of sensor_scan.
void load_scan(const sensor_scan& s) {
  std::memcpy(r, s.r, sizeof r);
  std::memcpy(g, s.g, sizeof g);
  std::memcpy(b, s.b, sizeof b);
}
