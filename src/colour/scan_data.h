#pragma once
// The scan arrays and the colour arrays: global state rewritten by every solve
// request. Index: facelet = 9 * face + reading (readings 0..7 are the stickers,
// 8 is the centre).

constexpr int n_facelets = 54;

// Raw readings of the last scan, filled by read_rgb_colors.
extern int r[n_facelets];
extern int g[n_facelets];
extern int b[n_facelets];

// Metrics of the last set_colors run.
extern int sc_r[n_facelets];
extern int sc_g[n_facelets];
extern int sc_b[n_facelets];
extern int sc_h[n_facelets];
extern int sc_s[n_facelets];
extern int sc_l[n_facelets];
extern int sc_sl[n_facelets];

// Classification state.
extern int sc_clr[n_facelets];
extern int clr_ord[24];
extern int clr_map[6];
extern char clr_chr[6];
