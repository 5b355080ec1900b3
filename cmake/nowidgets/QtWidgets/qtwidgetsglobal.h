// Every Qt Widgets header includes this one first. The core library puts this
// folder ahead of Qt's own, so that a widget reaching core code stops the build.
#error "Core code must not use Qt Widgets: move the code to app/ or keep widgets out of it."
