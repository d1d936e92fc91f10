#pragma once

#include <QString>

// The station's options, whether typed on a command line (carrier-cli
// station, carrier-station) or into the station window's setup fields.
enum class StationOption {
    File,         // the module configuration file
    Port,         // a lane's port
    Start,        // the first address of the sequence
    Step,         // the step of the sequence
    AddressList,  // the CSV file of addresses
    Typed,        // an address typed per unit
    Hardware,     // the hardware numbers allowed
    Software,     // the software versions allowed
    Records,      // where the records go
    AddressSpace, // the named address space
    StationName,  // the station's name in the records
    Poll,         // how often a waiting lane asks for a module
    ResponseTime, // how long a module may take to begin its answer
    Bindings,     // the file of the adapters the lanes are bound to
    Lease,        // how many addresses the station leases at a time from shared records
};

enum class StationOptionProblem {
    Missing,             // File, Port, AddressList, Bindings: nothing given where a run (or binding) needs it
    NotAPort,            // Port: a COM name other than COM1 to COM4, or empty
    PortTwice,           // Port: two lanes on one port
    PoliciesTogether,    // more than one of Start/Step, AddressList and Typed
    OutOfRange,          // Start, Step, Poll, ResponseTime: not a whole number from lowest to highest
    UnusableAddressList, // AddressList: detail says why
    UnusableBindings,    // Bindings: the file cannot be read or is not of its form; detail says why
    NotNumberList,       // Hardware, Software: detail names the item
    PasswordInRecords,   // Records: a password in a postgresql:// location
    NotAnAddressSpace,   // AddressSpace: other characters, or too long
    ControlCharacters,   // StationName, File (its name), Port, Bindings: a line break, tab, escape...
};

// Why a station's options were refused: a fact; the words come from
// refusalText(), in the installed language.
struct StationOptionRefusal {
    StationOption option = StationOption::File;
    StationOptionProblem problem = StationOptionProblem::Missing;
    QString value;  // as given; never a password: PasswordInRecords leaves it empty
    QString detail; // UnusableAddressList, NotNumberList: the reader's own words
    int lowest = 0; // OutOfRange
    int highest = 0;
};

// Who reads the words: a command line names its options (--start), the
// window its fields (起始地址).
enum class StationOptionNaming { CommandLine, Fields };

// A refusal of a value given for an option; outOfRangeRefusal adds the range.
StationOptionRefusal refusalOf(StationOption option, StationOptionProblem problem, const QString& value = QString());
StationOptionRefusal outOfRangeRefusal(StationOption option, const QString& value, int lowest, int highest);

QString stationOptionName(StationOption option, StationOptionNaming naming);
// The refusal in words, in the installed language (Chinese written, English
// translated, as the other station texts).
QString refusalText(const StationOptionRefusal& refusal, StationOptionNaming naming);
