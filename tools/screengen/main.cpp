// Draws the game screens' content into assets/screens/: UI sprites, the leaderboard's flags and
// the league table.
#include <iostream>
#include <string>

#include "Content.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::cerr << "usage: screengen <assets/screens folder>\n";
        return argc == 2 ? 0 : 2;
    }
    if (!screengen::WriteScreenContent(argv[1])) return 1;
    std::cout << "screen content written to " << argv[1] << "\n";
    return 0;
}
