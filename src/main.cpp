#include <QApplication>
#include <QIcon>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationName(QStringLiteral("Quillmere"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMERE_VERSION));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quillmere.svg")));

    QMainWindow window;
    window.setObjectName(QStringLiteral("main"));
    window.setWindowTitle(QStringLiteral("Quillmere"));
    window.resize(1100, 720);
    window.show();
    return QApplication::exec();
}
