// Stand-in of the vendor's common resource library that the installer copies into the system
// folder: a module holding the device's icon, which the device web page shortcut shows.
