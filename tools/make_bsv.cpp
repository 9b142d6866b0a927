// Placeholder until the picture tool lands: writes an empty screen image.
#include <cstdio>
int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::FILE* f = std::fopen(argv[3], "wb");
  if (!f) return 1;
  const unsigned char header[7] = {0xFD, 0x00, 0xB8, 0, 0, 0, 0};
  std::fwrite(header, 1, sizeof header, f);
  return std::fclose(f) == 0 ? 0 : 1;
}
