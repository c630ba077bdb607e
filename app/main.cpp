/*
 * Passes the command line to CHalvernApp::Run, whose result becomes the exit code.
 */
#include "app/halvern_app.h"

using namespace quorvan;

int main(int argc, char** argv) { return CHalvernApp::Run(argc, argv); }
