#pragma once
// The five output formats of accepted deals; each writes one deal to
// standard output as one flushed block, ending with a line end (except
// "none"). A deal that cannot be put together in memory is not written:
// std::runtime_error, as for a failed write.
#include "kestrin/card.h"

void printNone(const kestrin::Hands& deal);
void printNESW(const kestrin::Hands& deal);
void printShort(const kestrin::Hands& deal);
void printFull(const kestrin::Hands& deal);
void printPBN(const kestrin::Hands& deal);
