/*
 * Turns system error numbers into fixed German messages for the user, and routes error codes from
 * the file system library through the same table when they carry such numbers.
 */
#include "systemerror.h"

#include <cerrno>

namespace kiv::core {

// A number not listed yields "Systemfehler" followed by its decimal value; 0 has its own text.
std::string systemErrorText(int errorNumber)
{
    // The errors that reading, writing, renaming and listing files meet.
    switch (errorNumber) {
    case ENOENT: return "Datei oder Verzeichnis nicht gefunden";
    case EACCES: return "Zugriff verweigert";
    case EPERM: return "Vorgang nicht erlaubt";
    case EEXIST: return "Die Datei ist bereits vorhanden";
    case ENOTDIR: return "Ein Teil des Pfades ist kein Verzeichnis";
    case EISDIR: return "Das ist ein Verzeichnis";
    case ENOSPC: return "Auf dem Datentr\xE4ger ist kein Platz mehr frei";
    case EDQUOT: return "Das Speicherkontingent ist ersch\xF6pft";
    case EROFS: return "Der Datentr\xE4ger ist schreibgesch\xFCtzt";
    // The literal is split after an escape because a following hex digit such as 'e' or 'b' would
    // otherwise become part of the escape.
    case EFBIG: return "Die Datei w\xE4re gr\xF6\xDF" "er als erlaubt";
    case EOVERFLOW: return "Die Datei ist f\xFC" "r diesen Vorgang zu gro\xDF";
    case EIO: return "Ein-/Ausgabefehler";
    case ENAMETOOLONG: return "Der Dateiname ist zu lang";
    case ELOOP: return "Zu viele verkettete symbolische Verkn\xFCpfungen";
    // Both the process and the system limit on open files give the same text.
    case EMFILE:
    case ENFILE: return "Zu viele offene Dateien";
    case ENOMEM: return "Der Arbeitsspeicher reicht nicht aus";
    case EBUSY: return "Das Ger\xE4t oder die Datei ist belegt";
    case ETXTBSY: return "Die Datei wird gerade ausgef\xFChrt";
    case EXDEV: return "Verschieben auf einen anderen Datentr\xE4ger ist so nicht m\xF6glich";
    case ENOTEMPTY: return "Das Verzeichnis ist nicht leer";
    case EINVAL: return "Ung\xFCltiges Argument";
    case EAGAIN: return "Die Ressource ist vor\xFC" "bergehend nicht verf\xFC" "gbar";
    case EINTR: return "Der Vorgang wurde unterbrochen";
    case ENXIO: return "Kein solches Ger\xE4t oder keine solche Adresse";
    case ENODEV: return "Kein solches Ger\xE4t";
    case EBADF: return "Ung\xFCltige Dateinummer";
    case ESTALE: return "Die Datei auf dem Netzlaufwerk ist nicht mehr g\xFCltig";
    case ENOTCONN: return "Keine Verbindung";
    case ETIMEDOUT: return "Zeit\xFC" "berschreitung";
    case 0: return "Kein Fehler";
    default: return "Systemfehler " + std::to_string(errorNumber);
    }
}

std::string systemErrorText(const std::error_code &error)
{
    // Only these two categories hold system error numbers; a code from any other category keeps
    // its own message, which need not be German.
    if (error.category() == std::system_category() || error.category() == std::generic_category())
        return systemErrorText(error.value());
    return error.message();
}

} // namespace kiv::core
