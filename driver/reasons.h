// What a run tells the user on standard error about why it did not do what
// was asked: one line for each cause, in the GNU form "tirmo: NAME: reason".
// Standard output, the screen and the exit status stay the design's; these
// lines only say more.
#ifndef TIRMO_DRIVER_REASONS_H_
#define TIRMO_DRIVER_REASONS_H_

#include <cstddef>
#include <string_view>

#include "recfile/error_number.h"
#include "recfile/refusal.h"

namespace tirmo::driver {

// The lines of one run, each ended by a line feed, kept in place so that
// telling them needs no memory, also when memory is what ran out. A name
// is shown as given, its control bytes escaped (a line feed as \n, others
// as \ and three octal digits), so that every reason is one line. Lines
// that do not fit are cut short, still ended by a line feed.
class Reasons {
 public:
  // The argument text (the command tail less its one leading blank) holds
  // a word after the name: that one line, naming the first word ignored.
  // Nothing for an argument of one word, or one that begins with a blank.
  void further_words(std::string_view argument);
  // The input named by `argument` was not opened: the open failed with
  // `number` for `refusal`, or the argument is blank. One line, naming the
  // name the open took: "no such file", "a directory", "not an 8.3 name:
  // more than 3 characters after the dot", "longer than 20 characters,
  // directories included" (of a name the run cut short), "missing file
  // name" (with no name).
  void bad_argument(std::string_view argument, recfile::ErrorNumber number,
                    recfile::Refusal refusal);
  // The fatal run-time error `number` of the file named `name` (empty: of
  // the run as a whole), refused for `refusal` when it was an open: the
  // number and what it means, "error 12: the output name is the input's".
  void fatal_error(std::string_view name, recfile::ErrorNumber number,
                   recfile::Refusal refusal);

  // Every line so far.
  std::string_view text() const { return {bytes_, length_}; }

 private:
  // Begins a line: "tirmo: ", then `name` shown and ": " unless it is
  // empty.
  void begin_line(std::string_view name);
  // Adds the words of `refusal`, its byte shown after them for CHARACTER.
  void append_refusal(recfile::Refusal refusal);
  // Adds `text` as it is, or `text` shown.
  void append(std::string_view text);
  void append_shown(std::string_view text);
  // Ends the line begun last.
  void end_line();

  static constexpr size_t ROOM = 1024;
  char bytes_[ROOM];
  size_t length_ = 0;
};

}  // namespace tirmo::driver

#endif  // TIRMO_DRIVER_REASONS_H_
