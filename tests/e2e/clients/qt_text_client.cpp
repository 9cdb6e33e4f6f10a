// A Qt6 window with one plain-text edit. Every change rewrites FILE with the whole text, so that a
// test can read what the window received.
#include <QApplication>
#include <QPlainTextEdit>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolva-qt-text FILE\n");
        return 2;
    }
    QApplication::setApplicationName("TolvaQtText");
    QApplication app(argc, argv);
    const QString path = QString::fromLocal8Bit(argv[1]);
    QPlainTextEdit edit;
    edit.setWindowTitle("tolva qt text");
    edit.resize(600, 300);
    auto save = [&] {
        QSaveFile file(path);  // written whole, then renamed into place
        if (!file.open(QIODevice::WriteOnly)) return;
        file.write(edit.toPlainText().toUtf8());
        file.commit();
    };
    QObject::connect(&edit, &QPlainTextEdit::textChanged, save);
    save();
    edit.show();
    edit.setFocus();
    return app.exec();
}
