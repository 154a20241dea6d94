// Whether a run of a VBScript text depends on its slot literals alone: the
// judgement engine may then answer the same literals again from the value
// it had (see VbsEngine::runDependsOnSlotsOnly).
#include "platform/script/vbs_runtime.h"

#include <unordered_set>

namespace ros {

namespace {

using Names = std::unordered_set<QString, QStrHash>;

// Built-ins that read or change what a run leaves behind or the world
// outside: the clock, the random series, the locale, the user.
bool statefulBuiltin(const QString& name)
{
    static const Names names = [] {
        Names n;
        for (const char* s : {"rnd", "now", "date", "time", "timer", "msgbox", "inputbox", "getlocale", "setlocale",
                              "createobject", "getobject", "eval", "execute", "executeglobal", "getref", "loadpicture"})
            n.insert(QString::fromLatin1(s));
        return n;
    }();
    return names.count(name) != 0;
}

class Check {
public:
    using Known = bool (*)(const QString&);
    Check(const Chunk& c, const Names& builtins, Known intrinsic) : chunk_(c), builtins_(builtins), intrinsic_(intrinsic)
    {
        for (const FuncP& f : c.funcs) funcs_.insert(f->name);
    }

    bool run()
    {
        // top-level statements run at every addCode and may keep globals
        if (!chunk_.top.empty()) return false;
        for (const FuncP& f : chunk_.funcs) {
            locals_.clear();
            for (const Param& p : f->params) locals_.insert(p.name);
            locals_.insert(f->name);
            declared(f->body);
            if (!block(f->body)) return false;
        }
        return true;
    }

private:
    // Every name the function declares or assigns: its own (a run of it
    // starts without them; with no globals they cannot name anything else).
    void declared(const Block& b)
    {
        for (const StmtP& s : b) {
            for (const Decl& d : s->decls) locals_.insert(d.name);
            if (s->k == Stmt::Assign && s->target && s->target->k == Expr::Call) locals_.insert(s->target->name);
            if (s->k == Stmt::For || s->k == Stmt::ForEach) locals_.insert(s->var);
            declared(s->body);
            declared(s->elseBody);
            for (const auto& br : s->branches) declared(br.second);
            for (const CaseClause& cl : s->cases) declared(cl.body);
        }
    }

    bool exprs(const std::vector<ExprP>& es)
    {
        for (const ExprP& e : es)
            if (e && !expr(*e)) return false;
        return true;
    }

    bool expr(const Expr& e)
    {
        switch (e.k) {
        case Expr::Lit:
        case Expr::Missing: return true;
        case Expr::ErrProp: return false;  // Err may hold what an earlier run left
        case Expr::Unary: return !e.a || expr(*e.a);
        case Expr::Binary: return (!e.a || expr(*e.a)) && (!e.b || expr(*e.b));
        case Expr::Index: return (!e.a || expr(*e.a)) && exprs(e.args);
        case Expr::Call: return name(e.name) && exprs(e.args);
        }
        return false;
    }

    bool name(const QString& n)
    {
        if (statefulBuiltin(n)) return false;
        if (locals_.count(n) || funcs_.count(n)) return true;
        return builtins_.count(n) != 0 || intrinsic_(n);
    }

    bool block(const Block& b)
    {
        for (const StmtP& s : b)
            if (!stmt(*s)) return false;
        return true;
    }

    bool stmt(const Stmt& s)
    {
        if (s.k == Stmt::Randomize) return false;
        for (const Decl& d : s.decls)
            if (!exprs(d.dims) || (d.value && !expr(*d.value))) return false;
        for (const ExprP* e : {&s.target, &s.value, &s.e1, &s.e2, &s.e3})
            if (*e && !expr(**e)) return false;
        if (!exprs(s.args)) return false;
        for (const auto& [cond, body] : s.branches)
            if ((cond && !expr(*cond)) || !block(body)) return false;
        for (const CaseClause& cl : s.cases) {
            for (const CaseItem& it : cl.items)
                if ((it.a && !expr(*it.a)) || (it.b && !expr(*it.b))) return false;
            if (!block(cl.body)) return false;
        }
        return block(s.body) && block(s.elseBody);
    }

    const Chunk& chunk_;
    const Names& builtins_;
    Known intrinsic_;
    Names funcs_, locals_;
};

}  // namespace

bool VbsEngine::Impl::slotsOnly(const Chunk& c)
{
    if (c.slotsOnly < 0) {
        Names builtins;
        builtinNames([&builtins](const QString& n) { builtins.insert(n); });
        c.slotsOnly = Check(c, builtins, [](const QString& n) { return intrinsic(n) != nullptr; }).run() ? 1 : 0;
    }
    if (c.slotsOnly == 0) return false;
    // nothing of another text: no global, no function but the text's own
    if (!globals.empty()) return false;
    Names own;
    for (const FuncP& f : c.funcs) {
        own.insert(f->name);
        const auto it = funcs.find(f->name);
        if (it == funcs.end()) return false;
    }
    if (funcs.size() != own.size()) return false;
    for (const FuncP& f : c.funcs) {
        // the last definition of a name is the one that runs
        const FuncDef* last = nullptr;
        for (const FuncP& g : c.funcs)
            if (g->name == f->name) last = g.get();
        if (funcs.at(f->name).get() != last) return false;
    }
    return true;
}

bool VbsEngine::runDependsOnSlotsOnly() const { return d_->lastChunk && d_->slotsOnly(*d_->lastChunk); }

}  // namespace ros
