#pragma once
// Asks whether to exit; Yes ends the process with status 0, No returns 0.
int confirmExit();
