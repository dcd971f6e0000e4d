#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

class Os3Link;

// One file on the third-generation player as a QIODevice: open, close, seek,
// read and write are the player's file commands, each run on the link's
// thread while the caller's thread serves its events. Reads and writes are
// tried three times, the player's position put back between tries; a link
// that lost its player refuses the tries that remain. A failure sets the
// error string "Ostrel3 Error (code)" and writes a debug line; nothing is
// shown here.
class Os3File : public QIODevice
{
    Q_OBJECT
public:
    // directory -1 is the player's top directory, the only one used.
    Os3File(std::shared_ptr<Os3Link> link, const QString& name, int directory);
    ~Os3File() override;

    // With WriteOnly (ReadWrite too) the file is created, closed and opened
    // again for writing on the player; it is never opened there for reading
    // then. ReadOnly opens it for reading. Any other mode fails unsent.
    bool open(OpenMode mode) override;
    void close() override;
    qint64 pos() const override;
    // Keeps pos as the position even when the player refuses it.
    bool seek(qint64 pos) override;

    // The player cannot tell a file's length; whoever listed the directory
    // can. size() answers the length given here, the base's answer until then.
    void setListedSize(qint64 size) { m_listedSize = size; }
    qint64 size() const override;
    // The link status code of the last failure (0 for none): for words the
    // user can read, where the error string only carries the number.
    int playerError() const { return m_playerError; }

protected:
    // At most 65535 bytes a call: the read request's count field is 16 bits.
    qint64 readData(char* data, qint64 maxSize) override;
    // All or nothing: 0 when the player did not take the whole block.
    qint64 writeData(const char* data, qint64 size) override;

private:
    void setPlayerError(int code);

    std::shared_ptr<Os3Link> m_link;
    QString m_name;
    int m_directory;
    int m_handle = -1;
    qint64 m_position = 0;
    qint64 m_listedSize = -1;
    int m_playerError = 0;
};
