// The program entry: the login window, then the main window until it closes, against the service
// address and key built in.

#include "startup.h"

int main(int argc, char* argv[])
{
    ui::Application app(argc, argv);
    ui::ProgramSetup setup;
    setup.endpoint = server::BuiltInEndpoint();
    return ui::RunProgram(app, setup);
}
