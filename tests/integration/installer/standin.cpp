// Stands in for the program inside a test installer: it carries a version
// note, as the program does, and appends its arguments, one line, to the
// file named by STANDIN_LOG.

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* log = std::getenv("STANDIN_LOG");
  std::FILE* out = log ? std::fopen(log, "a") : nullptr;
  if (!out)
    return 1;
  for (int i = 1; i < argc; ++i)
    std::fprintf(out, i > 1 ? " %s" : "%s", argv[i]);
  std::fputc('\n', out);
  return std::fclose(out) == 0 ? 0 : 1;
}
