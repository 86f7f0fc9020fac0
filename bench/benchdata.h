#pragma once

// Deterministic German-looking words, titles and running text for the benchmarks, in
// Windows-1252 like every text of the core. The same seed always gives the same data.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::bench {

// splitmix64: tiny, fast and the same on every platform, unlike the standard distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in [0, n).
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // True with the given chance in percent.
    bool percent(int chance) { return below(100) < static_cast<std::size_t>(chance); }
    template <class T, std::size_t N>
    const T &pick(const std::array<T, N> &items) { return items[below(N)]; }

private:
    std::uint64_t m_state;
};

// The sources below are UTF-8; the core wants Windows-1252, which matches Latin-1 for umlauts and ß.
inline std::string toCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b == 0xC3 && i + 1 < utf8.size()) {
            out += static_cast<char>(static_cast<unsigned char>(utf8[i + 1]) + 0x40);
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

namespace detail {

// Noun stems, capitalised; compounds are made of two or three of them.
inline constexpr std::array<std::string_view, 300> kNounStems = {
    "Haus", "Tür", "Schlüssel", "Bahn", "Hof", "Wasser", "Kraft", "Werk", "Stadt", "Land",
    "Berg", "Tal", "Fluss", "See", "Meer", "Wald", "Feld", "Baum", "Blatt", "Blume",
    "Garten", "Zaun", "Weg", "Straße", "Brücke", "Turm", "Kirche", "Schule", "Lehrer", "Schüler",
    "Buch", "Seite", "Zeile", "Wort", "Satz", "Sprache", "Schrift", "Zeitung", "Brief", "Post",
    "Amt", "Rat", "Recht", "Gesetz", "Gericht", "Urteil", "Strafe", "Steuer", "Geld", "Bank",
    "Konto", "Kredit", "Zins", "Preis", "Markt", "Handel", "Ware", "Kauf", "Laden", "Kasse",
    "Arbeit", "Beruf", "Lohn", "Zeit", "Tag", "Nacht", "Woche", "Monat", "Jahr", "Uhr",
    "Licht", "Strom", "Netz", "Leitung", "Kabel", "Motor", "Wagen", "Rad", "Achse", "Bremse",
    "Zug", "Gleis", "Station", "Hafen", "Schiff", "Boot", "Segel", "Anker", "Flug", "Feuer",
    "Rauch", "Luft", "Wind", "Sturm", "Regen", "Schnee", "Eis", "Sonne", "Mond", "Stern",
    "Himmel", "Erde", "Stein", "Sand", "Holz", "Eisen", "Stahl", "Gold", "Silber", "Kupfer",
    "Glas", "Papier", "Farbe", "Bild", "Kunst", "Musik", "Lied", "Ton", "Klang", "Spiel",
    "Sport", "Ball", "Tor", "Mann", "Frau", "Kind", "Vater", "Mutter", "Bruder", "Schwester",
    "Familie", "Freund", "Nachbar", "Gast", "Wirt", "Koch", "Küche", "Tisch", "Stuhl", "Bett",
    "Zimmer", "Wand", "Dach", "Boden", "Keller", "Fenster", "Ofen", "Herd", "Topf", "Brot",
    "Milch", "Käse", "Butter", "Zucker", "Salz", "Fleisch", "Fisch", "Obst", "Apfel", "Birne",
    "Wein", "Bier", "Saft", "Kaffee", "Tee", "Arzt", "Kranken", "Pflege", "Heil", "Mittel",
    "Blut", "Herz", "Kopf", "Hand", "Fuß", "Auge", "Ohr", "Mund", "Zahn", "Haut",
    "Knochen", "Muskel", "Nerv", "Hirn", "Lunge", "Magen", "Leber", "Niere", "Tier", "Hund",
    "Katze", "Pferd", "Kuh", "Schwein", "Vogel", "Huhn", "Ei", "Biene", "Honig", "Wolle",
    "Stoff", "Kleid", "Hose", "Hemd", "Schuh", "Hut", "Mantel", "Knopf", "Nadel", "Faden",
    "Maschine", "Gerät", "Werkzeug", "Hammer", "Säge", "Schraube", "Nagel", "Platte", "Rohr", "Ventil",
    "Pumpe", "Druck", "Wärme", "Kälte", "Energie", "Gas", "Öl", "Kohle", "Atom", "Teil",
    "Zahl", "Menge", "Summe", "Rechnung", "Formel", "Kreis", "Linie", "Punkt", "Fläche", "Raum",
    "Körper", "Welle", "Feder", "Hebel", "Lager", "Getriebe", "Kupplung", "Gelenk", "Schalter", "Knoten",
    "Daten", "Speicher", "Rechner", "Programm", "Datei", "Ordner", "Fehler", "Test", "Version", "Schnitt",
    "Staat", "Volk", "Bund", "Partei", "Wahl", "Stimme", "Macht", "Krieg", "Frieden", "Grenze",
    "Reise", "Karte", "Plan", "Ziel", "Ort", "Dorf", "Gasse", "Platz", "Park", "Brunnen",
    "Mühle", "Scheune", "Stall", "Acker", "Korn", "Mehl", "Ernte", "Saat", "Pflug", "Traktor",
    "Ordnung", "Bildung", "Forschung", "Wissenschaft", "Lehre", "Prüfung", "Frage", "Antwort", "Wahrheit", "Glaube",
};

// Pieces between two stems of a compound ("Fugenelemente").
inline constexpr std::array<std::string_view, 8> kLinks = {"", "", "", "", "s", "en", "e", "n"};
// Case endings of nouns in running text.
inline constexpr std::array<std::string_view, 8> kNounEndings = {"", "", "", "e", "en", "er", "es", "s"};

inline constexpr std::array<std::string_view, 60> kFunctionWords = {
    "der", "die", "das", "und", "ist", "mit", "von", "zu", "den", "dem",
    "des", "ein", "eine", "einer", "einem", "nicht", "auch", "auf", "für", "im",
    "in", "an", "als", "sich", "bei", "wird", "werden", "wurde", "sind", "hat",
    "haben", "oder", "aber", "wenn", "nach", "aus", "durch", "über", "unter", "noch",
    "nur", "so", "wie", "kann", "man", "es", "er", "sie", "wir", "vom",
    "zum", "zur", "dass", "bis", "sehr", "mehr", "schon", "immer", "diese", "dieser",
};

inline constexpr std::array<std::string_view, 40> kVerbStems = {
    "mach", "geh", "steh", "lieg", "sag", "zeig", "bring", "halt", "nehm", "geb",
    "find", "führ", "dreh", "schalt", "prüf", "rechn", "bau", "kauf", "zahl", "lern",
    "les", "schreib", "spiel", "fahr", "flieg", "schwimm", "koch", "heiz", "kühl", "press",
    "füll", "leer", "trag", "heb", "senk", "misch", "trenn", "schneid", "bohr", "mess",
};
inline constexpr std::array<std::string_view, 8> kVerbEndings = {"en", "t", "te", "ten", "e", "end", "st", "et"};

inline constexpr std::array<std::string_view, 24> kAdjectives = {
    "groß", "klein", "alt", "neu", "lang", "kurz", "hoch", "tief", "schwer", "leicht",
    "warm", "kalt", "schnell", "langsam", "stark", "schwach", "rund", "breit", "hell", "dunkel",
    "deutsch", "öffentlich", "elektrisch", "mechanisch",
};
inline constexpr std::array<std::string_view, 6> kAdjEndings = {"e", "en", "er", "es", "em", ""};

} // namespace detail

// A noun compound of one to three stems, capitalised: "Wasserkraftwerk", "Schlüsseldienst".
inline std::string germanNoun(Rng &rng)
{
    const std::size_t parts = rng.percent(25) ? 1 : (rng.percent(75) ? 2 : 3);
    std::string word;
    for (std::size_t i = 0; i < parts; ++i) {
        std::string stem(rng.pick(detail::kNounStems));
        if (i > 0) {
            word += rng.pick(detail::kLinks);
            stem[0] = static_cast<char>(stem[0] - 'A' + 'a'); // stems start with plain A-Z
        }
        word += stem;
    }
    return toCp1252(word);
}

// A book title: mostly one noun, sometimes with an adjective or a second noun.
inline std::string germanTitle(Rng &rng)
{
    const std::size_t kind = rng.below(100);
    if (kind < 80)
        return germanNoun(rng);
    if (kind < 92) {
        std::string adj = toCp1252(rng.pick(detail::kAdjectives));
        adj[0] = static_cast<char>(adj[0] >= 'a' && adj[0] <= 'z' ? adj[0] - 32 : adj[0]);
        return adj + toCp1252(rng.pick(detail::kAdjEndings)) + " " + germanNoun(rng);
    }
    return germanNoun(rng) + (rng.percent(50) ? " und " : " der ") + germanNoun(rng);
}

// One word of running text. Nouns come from `terms` (single-word titles of the library) with
// the given chance in percent, so that a known share of the words are terms.
inline std::string germanTextWord(Rng &rng, const std::vector<std::string> &terms, int termPercent)
{
    const std::size_t kind = rng.below(100);
    if (kind < 45)
        return toCp1252(rng.pick(detail::kFunctionWords));
    if (kind < 58)
        return toCp1252(std::string(rng.pick(detail::kVerbStems)) + std::string(rng.pick(detail::kVerbEndings)));
    if (kind < 65)
        return toCp1252(std::string(rng.pick(detail::kAdjectives)) + std::string(rng.pick(detail::kAdjEndings)));
    // A noun: 35 of 100 words.
    if (!terms.empty() && rng.below(35) < static_cast<std::size_t>(termPercent))
        return terms[rng.below(terms.size())];
    return germanNoun(rng) + toCp1252(rng.pick(detail::kNounEndings));
}

} // namespace kiv::bench
