// A tiny executable that carries the build's version note, for the tests of
// WersjaPliku.
int main() {
  return 0;
}
