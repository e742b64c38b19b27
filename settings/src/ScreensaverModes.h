// The modes of the settings program that show no window of their own: running the screensaver
// through the renderer program, and the system's screensaver password dialog.
#pragma once

// Starts the renderer as a screensaver and waits until it has ended. A renderer that cannot be
// found or started is reported to the user in a message box.
void RunScreensaver();

// The system's dialog for the screensaver password; nothing happens where the system has none.
void ChangeScreensaverPassword();
