// Loaded at run time, as the GL driver is: its thread-local block is allocated per thread, on
// first touch, with malloc.
extern "C" char* TouchThreadLocalBlock() {
  thread_local char block[40];
  block[0] = 1;
  return block;
}
