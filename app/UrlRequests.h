// kvhost: addresses the plug-ins ask the desktop to open (a help page)
// reach the user as a listener line "openUrl <address>"; nothing is started,
// as with the printed ShellExecuteW requests.
#pragma once

#include <QObject>
#include <QUrl>

class UrlRequests : public QObject {
  Q_OBJECT
public:
  // Takes the http and https addresses for as long as it lives.
  UrlRequests();
  ~UrlRequests() override;

  Q_INVOKABLE void Open(const QUrl& url);
};
