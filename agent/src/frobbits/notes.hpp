#pragma once
// Frobbits.Notes: hand-written project notes, shown by commands that do not compute their
// answer. A note "<name>.txt" lives in "frobbit.skein/projects/frobbit/notes" beside
// frobbit.config, with fallbacks under the working directory; the search runs anew on every
// call.
#include <string>
#include <string_view>

namespace frobbits {

inline constexpr std::string_view notesPathHint = "frobbit.skein/projects/frobbit/notes";

// The note's text (CR LF read as LF), or a two-line text naming where it was expected. A note
// that exists but cannot be read throws (std::runtime_error) and ends the command.
std::string readProjectNote(std::string_view name);
// The notes directory beside frobbit.config when it exists there, else cwdNotesDir().
std::string projectNotesDir();
// The first of W/frobbit.skein/projects/frobbit/notes, W/projects/frobbit/notes and
// W/../frobbit.skein/projects/frobbit/notes that is a directory (W the absolute working
// directory), else the first of them.
std::string cwdNotesDir();

}  // namespace frobbits
