// The platform's start-up: the first thing main() calls, before any of the game's code.
#pragma once

namespace platform::sdl {

// Opens fds 0, 1 and 2 on /dev/null where they are closed; keeps the libraries quiet (ALSA's
// error printer off, no Wayland probe where no compositor can be, no PulseAudio client where no
// server can be, no session bus started where none runs: DBUS_SESSION_BUS_ADDRESS is set to
// "disabled:" for this process and its children unless it names a bus or the runtime folder
// holds one); makes the folder that holds the executable the working directory, so
// resources beside it are found from anywhere; starts SDL's video and events; refuses to run
// unseen (no display, or only SDL's offscreen or dummy video driver): a line on stderr and a
// non-zero result; on X11, a lost connection ends the process at once with one line on stderr
// and status 1; opens the mixer (no audio device: the game runs silent); then installs the SDL
// window, drawing, input, sound and system backends with platform::SetGraphics, SetInput,
// SetAudio, SetSystem. The debug log keeps its default, which discards every line.
//
//   int main(int argc, char** argv) {
//     if (int status = platform::sdl::Start(argc, argv)) return status;
//     return RunGame();
//   }
//
// Returns 0 when the game may run, else the exit status to end with. The window, mixer and SDL
// are closed when the process exits. A second call returns 0 and does nothing.
int Start(int argc, char** argv);

// The X error handler that lets a request about a window already gone (BadWindow) pass, and
// passes every other error on to the one it found: SDL may still have a message in flight for
// the notice's window when it is destroyed. Start installs it; so should any program that starts
// SDL itself and shows the notice, before SDL starts. Installs once per process.
void IgnoreGoneWindows();

}  // namespace platform::sdl
