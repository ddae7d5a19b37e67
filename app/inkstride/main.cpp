#include "app/inkstride/Application.h"
#include "app/inkstride/Options.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = app::ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    app::Application application(std::move(*options));
    return application.Run();
}
