#pragma once
// Colour metrics: from channel readings to hue, chroma, lightness and
// saturation, stored per facelet in the sc_* arrays of colour/scan_data.h.
// 32-bit integer arithmetic only; every division truncates toward zero.

// Computes the metrics of one facelet from the channel values given and stores
// them (and the channel values) at index facelet.
void set_rgb(int facelet, int red, int green, int blue);

// Normalised difference of two channel values: 0 when equal, else
// 2000 * (p - q) / (p + q); positive when p is the larger.
int clr_ratio(int p, int q);

// Sets metrics of facelet i from its raw readings in the given mode (see
// set_colors) without logging; the channel values used are returned.
void set_facelet(int mode, int max, int maxr, int maxg, int maxb, int i, int& red, int& green,
                 int& blue);

// Runs set_rgb over all 54 facelets from the raw readings r, g, b: mode 0
// scales each channel so its largest reading becomes the overall maximum max,
// any other mode keeps the readings. Prints one line of nine triples per face.
void set_colors(int mode, int max, int maxr, int maxg, int maxb);
