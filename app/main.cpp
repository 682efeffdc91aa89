#include "core/uApp.h"

int main() { return selv::ProgramMain(); }
