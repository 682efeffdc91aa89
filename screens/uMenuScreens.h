#pragma once

// Registers the screens from the start of a run to the main menu with the root: the resource
// builder, the logo, the main menu, and the options and player windows as screens of their own.
namespace selv {

void RegisterMenuScreens();

}  // namespace selv
