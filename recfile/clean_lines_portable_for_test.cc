// The clean-line scan as built without SSE2, under its own name, so that
// the tests check it on this machine too. The headers it includes are
// taken as they are built everywhere else.
#include "recfile/clean_lines.h"
#include "recfile/data_run.h"
#undef __SSE2__
#define clean_line_prefix portable_clean_line_prefix
#include "recfile/clean_lines.cc"
