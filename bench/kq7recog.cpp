// Recognition benchmark: how often the classification attempts of a solve
// request read a sensor scan of a random cube correctly, wrongly, or not at
// all, across noise levels and overall brightness. Prints a markdown table.
//
//   kq7recog [--cubes 1000] [--seed 1] [--palette FILE] [--brightness 0.5,1,2]

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "colour/scan_data.h"
#include "cube/cube.h"
#include "host/classify_scan.h"
#include "solver/mtab.h"
#include "sim/random_cube.h"
#include "sim/sensor_model.h"

namespace {

struct noise_level {
  const char* name;
  double noise;           // counts, standard deviation per channel
  double face_spread;     // gain spread per face
  double facelet_spread;  // gain spread per facelet
  double centre_offset[3];  // per unit of brightness, added to centres
};

// A row of the table from a sensor setting at brightness 1.
noise_level level_of(const char* name, const sensor_model& m) {
  const sensor_rgb& c = m.centre_offset;
  return {name, m.noise, m.face_spread, m.facelet_spread,
          {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b)}};
}

// clean: the palette exactly. typical: typical_sensor() (a sensor a few
// counts noisy, sticker and lighting differences of a few percent, centre
// caps a little brighter).
// harsh: worn stickers, uneven light, centre caps of a different plastic.
const noise_level levels[] = {
    {"clean", 0.0, 0.0, 0.0, {0, 0, 0}},
    level_of("typical", typical_sensor()),
    {"harsh", 8.0, 0.08, 0.10, {-15, 10, 20}},
};

struct tally {
  int scans = 0;
  int first = 0;      // accepted by attempt 0
  int accepted = 0;   // accepted by some attempt
  int fallback = 0;   // no attempt passed both checks, legal pieces redone
  int scan_error = 0; // no attempt had legal pieces
  int wrong = 0;      // accepted, but not the scanned cube
  long long max_sum = 0;
};

bool same_stickers(const cube& a, const cube& b) {
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 8; ++k)
      if (a.sticker[f][k] != b.sticker[f][k]) return false;
  return true;
}

int channel_max(const int* v) {
  int m = 1;  // the maxima start at 1, as when the data file is read
  for (int i = 0; i < n_facelets; ++i) m = std::max(m, v[i]);
  return m;
}

double pct(int n, int of) { return of ? 100.0 * n / of : 0.0; }

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Recognition benchmark: classification of simulated sensor scans"};
  int n_cubes = 1000;
  unsigned long long seed = 1;
  std::string palette_file;
  std::vector<double> brightness = {0.1, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.5, 4, 16, 64, 136};
  app.add_option("--cubes", n_cubes, "random cubes per noise level and brightness")->check(CLI::PositiveNumber);
  app.add_option("--seed", seed, "seed of the cubes and the sensor");
  app.add_option("--palette", palette_file, "palette file: lines \"<colour> <r> <g> <b>\"");
  app.add_option("--brightness", brightness, "overall gains to try (1 = the palette as is)")->delimiter(',');
  CLI11_PARSE(app, argc, argv);

  sensor_palette palette = default_palette();
  if (!palette_file.empty()) {
    std::string err;
    if (!read_palette(palette_file, palette, err)) {
      std::fprintf(stderr, "kq7recog: %s\n", err.c_str());
      return 2;
    }
  }

  // The attempt loop logs to standard output; keep the report apart.
  std::fflush(stdout);
  FILE* report = fdopen(dup(fileno(stdout)), "w");
  if (!report || !std::freopen("/dev/null", "w", stdout)) {
    std::perror("kq7recog");
    return 2;
  }
  for (int s = 0; s < 4; ++s) mt[s].init(s);  // the arrangement check reads the tables

  std::fprintf(report, "%d random cubes per row, seed %llu, random colour per face\n\n", n_cubes, seed);
  std::fprintf(report,
               "| noise | brightness | largest reading | attempt 0 | some attempt | none (legal pieces) | "
               "none (scan error) | wrong (count) |\n");
  std::fprintf(report, "|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const noise_level& lv : levels) {
    for (double br : brightness) {
      tally t;
      for (int i = 0; i < n_cubes; ++i) {
        // The same cubes and colourings in every row, so rows compare.
        std::mt19937_64 rng(seed * 0x9E3779B97F4A7C15ull + static_cast<unsigned long long>(i));
        const cube scanned = random_cube(rng);
        sensor_model m;
        m.palette = palette;
        std::shuffle(std::begin(m.face_colour), std::end(m.face_colour), rng);
        m.brightness = br;
        m.noise = lv.noise;
        m.face_spread = lv.face_spread;
        m.facelet_spread = lv.facelet_spread;
        m.centre_offset = {static_cast<int>(lv.centre_offset[0] * br), static_cast<int>(lv.centre_offset[1] * br),
                           static_cast<int>(lv.centre_offset[2] * br)};
        m.seed = rng();
        load_scan(scan_cube(scanned, m));

        const int maxr = channel_max(r), maxg = channel_max(g), maxb = channel_max(b);
        cube c;
        const classify_outcome o = classify_scan(c, maxr, maxg, maxb);
        ++t.scans;
        t.max_sum += std::max({maxr, maxg, maxb});
        if (o.accepted) {
          ++t.accepted;
          if (o.attempt == 0) ++t.first;
          if (!same_stickers(c, scanned)) ++t.wrong;
        } else if (o.pieces_legal) {
          ++t.fallback;
        } else {
          ++t.scan_error;
        }
      }
      std::fprintf(report, "| %s | %g | %lld | %.1f %% | %.1f %% | %.1f %% | %.1f %% | %.1f %% (%d) |\n", lv.name, br,
                   t.max_sum / t.scans, pct(t.first, t.scans), pct(t.accepted, t.scans), pct(t.fallback, t.scans),
                   pct(t.scan_error, t.scans), pct(t.wrong, t.scans), t.wrong);
      std::fflush(report);
      std::fprintf(stderr, "done: %s, brightness %g\n", lv.name, br);
    }
  }
  std::fclose(report);
  return 0;
}
