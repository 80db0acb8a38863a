#include "screen/tmux_pane_for_test.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace tirmo::screen {
namespace {

constexpr char DONE_TITLE[] = "tirmo-test-done ";

// Runs `argv` with its output to a pipe; returns the output, and the exit
// status in *status (-1 when it could not be run).
std::string run(const std::vector<std::string>& argv, int* status) {
  *status = -1;
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  const int spawned =
      posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) != 0) {
      if (n > 0) output.append(buffer, n);
    }
    int wait_status;
    if (waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) {
      *status = WEXITSTATUS(wait_status);
    }
  }
  close(pipe_fds[0]);
  return output;
}

int utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  return 4;
}

// Applies the SGR parameters `parameters` ("97;44") to `pen`.
void apply_sgr(const std::string& parameters, PaneCell* pen) {
  std::vector<int> numbers;
  size_t at = 0;
  while (at <= parameters.size()) {
    const size_t end = std::min(parameters.find(';', at), parameters.size());
    numbers.push_back(
        end == at ? 0 : std::atoi(parameters.substr(at, end - at).c_str()));
    at = end + 1;
  }
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      *pen = PaneCell{};
    } else if (n == 1 || n == 22) {
      pen->bold = n == 1;
    } else if (n == 4 || n == 24) {
      pen->underline = n == 4;
    } else if (n == 7 || n == 27) {
      pen->reverse = n == 7;
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      pen->foreground = n;
    } else if (n == 39) {
      pen->foreground = 0;
    } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
      pen->background = n;
    } else if (n == 49) {
      pen->background = 0;
    } else if ((n == 38 || n == 48) && i + 2 < numbers.size() &&
               numbers[i + 1] == 5) {
      // An indexed colour: 0..7 and 8..15 in their SGR spelling.
      const int index = numbers[i + 2];
      const int code = index < 8 ? 30 + index : 90 + index - 8;
      (n == 38 ? pen->foreground : pen->background) =
          n == 38 ? code : code + 10;
      i += 2;
    }
  }
}

// The glyph a VT100 line-drawing letter shows, as UTF-8.
std::string line_drawing_glyph(const std::string& letter) {
  static const char* const GLYPHS[][2] = {
      {"l", "┌"}, {"k", "┐"}, {"m", "└"}, {"j", "┘"}, {"q", "─"},
      {"x", "│"}, {"t", "├"}, {"u", "┤"}, {"v", "┴"}, {"w", "┬"},
      {"n", "┼"}, {"a", "▒"}, {"0", "█"}, {"~", "·"},
  };
  for (const auto& glyph : GLYPHS) {
    if (letter == glyph[0]) return glyph[1];
  }
  return letter;
}

}  // namespace

bool TmuxPane::available() {
  int status;
  run({"tmux", "-V"}, &status);
  return status == 0;
}

TmuxPane::TmuxPane(int columns, int rows, const std::string& command)
    : columns_(columns), rows_(rows) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/tirmo-tmux-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return;
  directory_ = pattern;
  socket_ = directory_ + "/socket";
  const std::string wrapped = "cd " + quote(directory_) + " && { " + command +
                              "; }; printf '\\033]2;" + DONE_TITLE +
                              "%d\\007' $?; exec sleep 300";
  int status;
  // The program sees a UTF-8 locale unless the command says otherwise.
  tmux({"new-session", "-d", "-x", std::to_string(columns), "-y",
        std::to_string(rows), "-e", "LC_ALL=C.UTF-8", "sh", "-c", wrapped},
       &status);
  started_ = status == 0;
}

TmuxPane::~TmuxPane() {
  if (!socket_.empty()) tmux({"kill-server"});
  if (!directory_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
}

std::string TmuxPane::tmux(const std::vector<std::string>& arguments,
                           int* status) {
  std::vector<std::string> argv = {"tmux",  "-u", "-S",
                                   socket_, "-f", "/dev/null"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  int ignored;
  return run(argv, status ? status : &ignored);
}

bool TmuxPane::wait_for_title(const std::string& title, int timeout_ms) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string shown = tmux({"display", "-p", "#{pane_title}"});
    if (!shown.empty() && shown.back() == '\n') shown.pop_back();
    if (shown == title) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

int TmuxPane::wait_for_exit(int timeout_ms) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string shown = tmux({"display", "-p", "#{pane_title}"});
    if (shown.rfind(DONE_TITLE, 0) == 0) {
      return std::atoi(shown.c_str() + sizeof DONE_TITLE - 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

std::vector<std::vector<PaneCell>> TmuxPane::capture() {
  std::vector<std::vector<PaneCell>> cells(rows_,
                                           std::vector<PaneCell>(columns_));
  const std::string output = tmux({"capture-pane", "-p", "-e", "-N"});
  // Colours carry on from one line to the next in tmux's output; cells in
  // the line-drawing set come between SO and SI.
  PaneCell pen;
  bool line_drawing = false;
  int row = 0, column = 0;
  for (size_t i = 0; i < output.size() && row < rows_;) {
    const unsigned char c = output[i];
    if (c == '\016' || c == '\017') {
      line_drawing = c == '\016';
      ++i;
    } else if (c == '\n') {
      ++row;
      column = 0;
      ++i;
    } else if (c == '\033' && i + 1 < output.size() && output[i + 1] == '[') {
      size_t end = i + 2;
      while (end < output.size() &&
             !(output[end] >= 0x40 && output[end] <= 0x7E))
        ++end;
      if (end < output.size() && output[end] == 'm') {
        apply_sgr(output.substr(i + 2, end - i - 2), &pen);
      }
      i = end + 1;
    } else {
      const int length = utf8_length(c);
      if (column < columns_) {
        PaneCell& cell = cells[row][column];
        cell.glyph = output.substr(i, length);
        if (line_drawing) cell.glyph = line_drawing_glyph(cell.glyph);
        cell.foreground = pen.foreground;
        cell.background = pen.background;
        cell.bold = pen.bold;
        cell.reverse = pen.reverse;
        cell.underline = pen.underline;
      }
      ++column;
      i += length;
    }
  }
  return cells;
}

void TmuxPane::type_line(const std::string& text) {
  tmux({"send-keys", "-l", text});
  tmux({"send-keys", "Enter"});
}

void TmuxPane::press(const std::string& key) { tmux({"send-keys", key}); }

void TmuxPane::resize(int columns, int rows) {
  tmux({"resize-window", "-x", std::to_string(columns), "-y",
        std::to_string(rows)});
  columns_ = columns;
  rows_ = rows;
}

void TmuxPane::sleep_ms(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void PrintTo(const PaneCursor& cursor, std::ostream* out) {
  *out << "column " << cursor.column << ", row " << cursor.row << ", "
       << (cursor.visible ? "shown" : "hidden");
}

PaneCursor TmuxPane::cursor() {
  const std::string shown =
      tmux({"display", "-p", "#{cursor_x} #{cursor_y} #{cursor_flag}"});
  PaneCursor cursor;
  int visible = 0;
  if (std::sscanf(shown.c_str(), "%d %d %d", &cursor.column, &cursor.row,
                  &visible) == 3) {
    cursor.visible = visible != 0;
  }
  return cursor;
}

std::string TmuxPane::text(const std::vector<std::vector<PaneCell>>& cells,
                           int row, int column, int length) {
  std::string joined;
  for (int i = 0; i < length; ++i) joined += cells[row][column + i].glyph;
  return joined;
}

std::string TmuxPane::quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace tirmo::screen
