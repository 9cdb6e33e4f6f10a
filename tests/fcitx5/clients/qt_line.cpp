// A Qt6 window with a one-line field (QLineEdit), a password field with --password, for the
// end-to-end tests. It writes the field's text to OUTPUT after every change.
// Usage: tolva_qt_line OUTPUT [--password]
#include <QApplication>
#include <QLineEdit>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: tolva_qt_line OUTPUT [--password]\n");
        return 2;
    }
    const QString outputPath = QString::fromLocal8Bit(argv[1]);
    QLineEdit field;
    field.setWindowTitle("tolva_qt_line");
    field.resize(500, 60);
    if (argc > 2 && std::strcmp(argv[2], "--password") == 0) field.setEchoMode(QLineEdit::Password);
    const auto save = [&](const QString& text) {
        QSaveFile file(outputPath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(text.toUtf8());
            file.commit();
        }
    };
    QObject::connect(&field, &QLineEdit::textChanged, save);
    field.show();
    save(field.text());
    return application.exec();
}
