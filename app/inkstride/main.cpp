/*
 * Parses the command line, then runs either the render demo or the application; when parsing
 * yields no options, the process ends with the exit code handed to the parser.
 */
#include "app/inkstride/Application.h"
#include "app/inkstride/Options.h"
#include "platform/renderdemo/RenderDemo.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = app::ParseOptions(argc, argv, exitCode);
    if (!options) return exitCode;
    if (options->renderDemo) {
        platform::RenderDemoOptions demo;
        demo.mode = options->Mode();
        demo.screenshotDir = options->screenshotDir;
        return platform::RunRenderDemo(demo);
    }
    app::Application application(std::move(*options));
    return application.Run();
}
