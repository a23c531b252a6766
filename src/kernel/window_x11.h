// Windows destroyed under the game by another X client (a window manager's
// "close window" that destroys rather than asks). GLFW ignores their
// DestroyNotify, and Xlib's default error handler ends the process on the
// first request that still names them. Here their errors are taken and the
// window is reported gone, so the main loop closes it as it closes a window
// whose close was asked for. The X11 headers stay inside the .cpp.
#pragma once

struct GLFWwindow;

namespace zqv::x11_windows {

// Starts watching a window just made (its X and GLX ids are noted).
void Watch(GLFWwindow* window);

// True once the window was destroyed by someone else: its DestroyNotify
// came, or a request naming it failed. Main thread, before glfwPollEvents
// (which would drop the event). Also puts the error handler back in front:
// GLFW resets Xlib's handler after each of its own guarded calls.
// With askServer it also asks the X server about the window (one round
// trip), which finds a destroy whose DestroyNotify GLFW's poll took.
bool IsGone(GLFWwindow* window, bool askServer = false);

// After glfwDestroyWindow: the errors of the destroy's requests on a window
// that was already gone are taken before the window is forgotten.
void Forget(GLFWwindow* window);

}  // namespace zqv::x11_windows
