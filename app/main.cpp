/*
 * Passes the command line to CHalvernApp::Run, whose result becomes the exit code.
 */
#include "app/halvern_app.h"

int main(int argc, char** argv) { return CHalvernApp::Run(argc, argv); }
