// Writes a component pack holding only the front end's backdrop, so that a
// scripted start loads and draws a real picture.
// Usage: make_test_pack <backdrop picture> <Components.cpf>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "layoutfiles/component_pack.h"

namespace {

constexpr int32_t kBackdropElement = 653;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_test_pack <backdrop picture> <Components.cpf>\n");
        return 2;
    }
    std::ifstream picture(argv[1], std::ios::binary);
    if (!picture) {
        std::fprintf(stderr, "make_test_pack: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(picture),
                               std::istreambuf_iterator<char>()};
    const std::vector<orvex::layoutfiles::PackElement> elements{
        {kBackdropElement, std::move(bytes)}};
    const std::vector<uint8_t> pack = orvex::layoutfiles::EncodeComponentPack(
        orvex::layoutfiles::RequiredComponentPackVersion, elements);
    std::ofstream file(argv[2], std::ios::binary);
    file.write(reinterpret_cast<const char*>(pack.data()),
               static_cast<std::streamsize>(pack.size()));
    if (!file) {
        std::fprintf(stderr, "make_test_pack: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
