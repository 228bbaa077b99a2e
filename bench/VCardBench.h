#pragma once

#include <functional>

// vCard import and export of as many generated cards as the benchmark has
// contacts (5 properties each),
// each beside the time plain SQLite calls take to insert the same rows into
// an empty file. Works in a temporary folder of its own; prints its figures
// as the store's part does.
void runVCardBench(int cardCount, const std::function<void(const char*, double, const char*)>& print);
