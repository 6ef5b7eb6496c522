/*
 * Hands the arguments to runHarbex and returns its exit status.
 */
#include "app/Program.h"

int main(int argc, char** argv)
{
    return harbex::runHarbex(argc, argv);
}
