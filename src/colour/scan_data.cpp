/*
 * Storage for the shared scan arrays, zero at start except clr_map, the identity, and clr_chr, the
 * starting letters.
 */
#include "colour/scan_data.h"

int r[n_facelets];
int g[n_facelets];
int b[n_facelets];

int sc_r[n_facelets];
int sc_g[n_facelets];
int sc_b[n_facelets];
int sc_h[n_facelets];
int sc_s[n_facelets];
int sc_l[n_facelets];
int sc_sl[n_facelets];

int sc_clr[n_facelets];
int clr_ord[24];
int clr_map[6] = {0, 1, 2, 3, 4, 5};
char clr_chr[6] = {'r', 'b', 'o', 'g', 'w', 'y'};
