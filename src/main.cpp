#include "app/shell/productinfo.h"

#include <QApplication>
#include <QDebug>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(ProductInfo::organizationName());
    QCoreApplication::setApplicationName(ProductInfo::applicationName());
    QCoreApplication::setApplicationVersion(ProductInfo::version());

    // The main window is not part of this build yet: the engine libraries are.
    qInfo().noquote() << ProductInfo::applicationName() << ProductInfo::version()
                      << "- the main window is not built yet; nothing to show.";
    return 0;
}
