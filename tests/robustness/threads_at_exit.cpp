// Exits with threads still parked that each hold a thread-local block of a loaded module, as the
// game does with the GL driver's threads. In the sanitizer build the leak checker scans those
// blocks at exit; where it misreads one it crashes, and this exits non-zero.
#include <dlfcn.h>
#include <pthread.h>

#include <cstdio>

namespace {

// Never destroyed: the threads are still waiting on them when the process ends.
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
int touched = 0;
char* (*touch)() = nullptr;

void* TouchAndPark(void*) {
  touch();
  pthread_mutex_lock(&mutex);
  ++touched;
  pthread_cond_broadcast(&changed);
  for (;;) pthread_cond_wait(&changed, &mutex);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s module\n", argv[0]);
    return 2;
  }
  void* module = dlopen(argv[1], RTLD_NOW);
  touch = module ? reinterpret_cast<char* (*)()>(dlsym(module, "TouchThreadLocalBlock")) : nullptr;
  if (!touch) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }

  // Enough blocks that some land 16 bytes into a page, where the misreading happens.
  constexpr int kThreads = 200;
  for (int i = 0; i < kThreads; ++i) {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, TouchAndPark, nullptr) != 0) {
      std::perror("pthread_create");
      return 2;
    }
    pthread_detach(thread);
  }
  pthread_mutex_lock(&mutex);
  while (touched < kThreads) pthread_cond_wait(&changed, &mutex);
  pthread_mutex_unlock(&mutex);
  return 0;
}
