// The program entry: the login window, then the main window until it closes.

#include "startup.h"

int main(int argc, char* argv[])
{
    ui::Application app(argc, argv);
    return ui::RunProgram(app);
}
