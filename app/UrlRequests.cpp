/*
 * Catches http and https addresses passed to QDesktopServices and prints them in the listener
 * instead of opening them.
 */
#include "UrlRequests.h"
#include "script/Listener.h"

#include <QDesktopServices>

UrlRequests::UrlRequests() {
  // Qt finds the method by this name at run time, so renaming Open must change the string too.
  QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
  QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
}

UrlRequests::~UrlRequests() {
  // Qt would otherwise keep a handler pointing to a destroyed object.
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void UrlRequests::Open(const QUrl& url) {
  the_listener->printf(L"openUrl %s\n", url.toString().toStdWString().c_str());
  the_listener->flush();
}
