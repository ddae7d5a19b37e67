// Writes the skin catalogue: skingen [output folder, default assets/skins].
#include <iostream>

#include "tools/skingen/SkinDesigns.h"

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : "assets/skins";
    std::string error;
    if (!skingen::WriteCatalogue(dir, &error)) {
        std::cerr << "skingen: " << error << "\n";
        return 1;
    }
    std::cout << "skingen: wrote " << skingen::Designs().size() << " skin parts to " << dir << "\n";
    return 0;
}
