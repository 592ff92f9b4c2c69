// SPDX-License-Identifier: LGPL-2.1-or-later
// The C# bindings' Printer objects against libquilvane.so (mono): two
// threads print to a printer each while the main thread alternates the
// default printer and a third one, every printer a recording listener on a
// loopback address of its own (TCP port 9100) that answers nothing.
//
//   mono PrintersTest.exe <kitchen> <bar> <till> <office>
using System;
using System.Collections.Generic;
using System.IO;
using System.Net;
using System.Net.Sockets;
using System.Text;
using System.Text.RegularExpressions;
using System.Threading;
using Quilvane;

static class PrintersTest
{
    const int Jobs = 100;
    static int failures = 0;

    static void Check(bool condition, string what)
    {
        lock (typeof(PrintersTest))
        {
            Console.WriteLine((condition ? "ok   " : "FAIL ") + what);
            if (!condition) ++failures;
        }
    }

    // Takes one connection and keeps every byte until the library closes it.
    sealed class Recorder
    {
        readonly TcpListener listener;
        readonly Thread thread;
        readonly MemoryStream bytes = new MemoryStream();
        public readonly string Address;

        public Recorder(string address)
        {
            Address = address;
            listener = new TcpListener(IPAddress.Parse(address), 9100);
            listener.Start();
            thread = new Thread(() =>
            {
                using (TcpClient client = listener.AcceptTcpClient())
                    client.GetStream().CopyTo(bytes);
            });
            thread.IsBackground = true;
            thread.Start();
        }

        // The bytes received, once the connection ended (within a minute).
        public string Text()
        {
            bool ended = thread.Join(60000);
            listener.Stop();
            Check(ended, Address + " saw its connection end");
            return ended ? Encoding.ASCII.GetString(bytes.ToArray()) : "";
        }
    }

    static string Job(string name, int job) { return name + " job " + job.ToString("D3"); }

    // The jobs a printer received must be exactly its own, all, in order.
    static void CheckJobs(Recorder recorder, string name)
    {
        var found = new List<string>();
        foreach (Match m in Regex.Matches(recorder.Text(), @"(kitchen|bar|till|office) job \d{3}"))
            found.Add(m.Value);
        var expected = new List<string>();
        for (int job = 0; job < Jobs; ++job) expected.Add(Job(name, job));
        Check(string.Join(",", found) == string.Join(",", expected),
              name + " (" + recorder.Address + ") received its " + Jobs + " jobs in order, and "
                  + "nothing else: " + found.Count + " jobs");
    }

    static void PrintJobs(Printer printer, string name, Recorder recorder)
    {
        Check(printer.Open(recorder.Address), name + ": Open(" + recorder.Address + ")");
        for (int job = 0; job < Jobs; ++job)
        {
            if (!printer.PrintText(Job(name, job) + "\n") || !printer.Cut())
            {
                Check(false, name + ": job " + job + " printed");
                return;
            }
        }
    }

    static int Main(string[] args)
    {
        var kitchen = new Recorder(args[0]);
        var bar = new Recorder(args[1]);
        var till = new Recorder(args[2]);
        var office = new Recorder(args[3]);
        Check(new Printer().SetShortReplyWaits(true), "SetShortReplyWaits on the default printer");

        var threads = new List<Thread>();
        var named = new Dictionary<string, Recorder> { { "kitchen", kitchen }, { "bar", bar } };
        foreach (KeyValuePair<string, Recorder> pair in named)
        {
            string name = pair.Key;
            Recorder recorder = pair.Value;
            var thread = new Thread(() =>
            {
                using (Printer printer = Printer.Create())
                {
                    Check(printer.Number >= 1, name + ": a printer of its own, " + printer.Number);
                    PrintJobs(printer, name, recorder);
                }
            });
            thread.Start();
            threads.Add(thread);
        }

        // This thread alternates the default printer and a printer of its own.
        var defaultPrinter = new Printer();
        Check(defaultPrinter.Number == 0, "new Printer() is the default printer");
        Printer officePrinter = Printer.Create();
        Check(defaultPrinter.Open(till.Address), "till: Open(" + till.Address + ")");
        Check(officePrinter.Open(office.Address), "office: Open(" + office.Address + ")");
        for (int job = 0; job < Jobs; ++job)
        {
            if (!officePrinter.PrintText(Job("office", job) + "\n") ||
                !defaultPrinter.PrintText(Job("till", job) + "\n"))
            {
                Check(false, "till and office: job " + job + " printed");
                break;
            }
        }
        Check(defaultPrinter.Cut() && officePrinter.Cut(), "till and office: cut");

        foreach (Thread thread in threads) Check(thread.Join(120000), "a printing thread ended");

        int number = officePrinter.Number;
        officePrinter.Dispose();
        officePrinter.Dispose();  // nothing the second time
        Check(officePrinter.IsDisposed, "the office printer is disposed");
        bool refused = false;
        try { officePrinter.PrintText("after Dispose\n"); }
        catch (ObjectDisposedException) { refused = true; }
        Check(refused, "a call after Dispose throws ObjectDisposedException");
        Check(Vek.SelecionaImpressora(number) == 0, "the freed number names no printer");
        defaultPrinter.Dispose();
        Check(!defaultPrinter.IsDisposed && defaultPrinter.Close(),
              "Dispose leaves the default printer; Close closes its port");

        CheckJobs(kitchen, "kitchen");
        CheckJobs(bar, "bar");
        CheckJobs(till, "till");
        CheckJobs(office, "office");
        return failures == 0 ? 0 : 1;
    }
}
