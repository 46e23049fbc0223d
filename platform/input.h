// Polled input: keys by Windows virtual-key code, mouse buttons by number, pointer, close request.
#pragma once

namespace platform {

constexpr int KEY_ESCAPE = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_X = 88;
constexpr int KEY_Z = 90;
constexpr int KEY_LSHIFT = 160;
constexpr int KEY_RSHIFT = 161;

constexpr int MOUSE_LEFT = 1;
constexpr int MOUSE_RIGHT = 2;
constexpr int MOUSE_MIDDLE = 3;

// Every query first takes in the window's pending events. Hit queries count
// presses since the previous query of the same key or button and clear them.
class IInput {
 public:
  virtual ~IInput() = default;
  virtual int KeyDown(int key) = 0;
  virtual int KeyHits(int key) = 0;
  virtual int MouseDown(int button) = 0;
  virtual int MouseHits(int button) = 0;
  virtual int MouseX() = 0;
  virtual int MouseY() = 0;
  // Read and cleared by the query.
  virtual int CloseRequested() = 0;
};

// nullptr restores the default, which reports no input at all.
void SetInput(IInput* input);
IInput& Input();

inline int KeyDown(int key) { return Input().KeyDown(key); }
inline int KeyHits(int key) { return Input().KeyHits(key); }
inline int MouseDown(int button) { return Input().MouseDown(button); }
inline int MouseHits(int button) { return Input().MouseHits(button); }
inline int MouseX() { return Input().MouseX(); }
inline int MouseY() { return Input().MouseY(); }
inline int CloseRequested() { return Input().CloseRequested(); }

}  // namespace platform
