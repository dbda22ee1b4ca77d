#pragma once
// Label markup of each strain, indexed 0 clubs ... 3 spades, 4 no trump.
extern const char* const strainMarkup[5];
