// A Qt6 window with one text field, for the end-to-end tests. It writes the field's text to OUTPUT
// after every change, and appends the text and a line feed to OUTPUT.activated whenever Return
// activates the field.  Usage: qt_text OUTPUT [--password]
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qt_text OUTPUT [--password]\n");
        return 2;
    }
    const QString outputPath = QString::fromLocal8Bit(argv[1]);
    QLineEdit field;
    field.setWindowTitle("qt_text");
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
    QObject::connect(&field, &QLineEdit::returnPressed, [&] {
        QFile file(outputPath + ".activated");
        if (file.open(QIODevice::Append)) file.write(field.text().toUtf8() + "\n");
    });
    field.show();
    save(field.text());
    return application.exec();
}
