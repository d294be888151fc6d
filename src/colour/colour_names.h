#pragma once
// The six colours by the classification's colour number: the letter of
// colour c is colour_letters[c], its word colour_names[c]. The one home of
// both, for the solver's centre letters and every tool that prints colours.

inline constexpr char colour_letters[] = "rbogwy";
inline constexpr const char* colour_names[6] = {"red", "blue", "orange", "green", "white", "yellow"};
