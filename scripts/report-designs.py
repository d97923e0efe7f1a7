#!/usr/bin/env python3
"""Writes the printed report designs (resources/reports/*.json).

Each design is described here column by column; this script places the
controls (twips) and writes one JSON file per design. Run it after changing a
design: python3 scripts/report-designs.py
"""
import json, os

OUT = os.path.join(os.path.dirname(__file__), '..', 'resources', 'reports')
Q, A = 'GNokQty', 'GNokAmt'
LINE_H = 260

def ctl(kind, name, x, y, w, h=240, **kw):
    c = {'name': name, 'type': kind, 'x': int(x), 'y': int(y), 'w': int(w), 'h': int(h)}
    c.update({k: v for k, v in kw.items() if v not in (None, '', False)})
    return c

def label(name, caption, x, y, w, h=240, **kw): return ctl('label', name, x, y, w, h, caption=caption, **kw)
def text(field, x, y, w, fmt='', align=0, name=None, **kw):
    return ctl('text', name or 'txt' + field, x, y, w, format=fmt, field=field, align=align, **kw)
def func(field, x, y, w, fmt='', name=None, agg='Sum', **kw):
    return ctl('function', name or 'fn' + field, x, y, w, format=fmt, field=field, aggregate=agg, **kw)
def line(name, y, w, x=0): return ctl('line', name, x, y, w, 10)

def section(kind, height, controls, level=0, name=None):
    return {'name': name or kind, 'kind': kind, 'level': level, 'height': height, 'controls': controls}

def design(name, caption, sections, width=11000, maximized=True, close='', unload=False, data='', load='',
           landscape=False):
    landscape = landscape or width > 11700   # wider than an A4 page in portrait
    d = {'name': name, 'caption': caption, 'maximized': maximized, 'width': width, 'landscape': landscape,
         'sections': sections}
    if close: d['closeFocus'] = close
    if unload: d['unloadOnError'] = True
    if data: d['dataMember'] = data
    if load: d['load'] = load
    with open(os.path.join(OUT, name + '.json'), 'w') as f:
        json.dump(d, f, indent=1)
        f.write('\n')

SALES, STOCK, PURCH = 'frmSalesReport', 'frmStockReport', 'frmPurchaseReport'

def place(cols, width):
    """cols: list of dicts with 'w' weights; returns x, w in twips."""
    total = sum(c.get('w', 1) for c in cols)
    x, out = 0, []
    for c in cols:
        w = int(width * c.get('w', 1) / total)
        out.append((x, w - 60))
        x += w
    return out

def company_header(width, heading='Price List', address=False, logo=False, heading_in_page=False):
    cs = []
    if logo: cs.append(ctl('image', 'ImgLogo', 0, 0, 1200, 900))
    cs.append(label('lblCompanyName', '', 0, 0, width, 300, align='center', size=12, bold=True))
    y = 320
    if address:
        cs.append(label('lblAddress', '', 0, y, width, 300, align='center', size=10, canGrow=True))
        y += 320
    if not heading_in_page:
        cs.append(label('lblHeading', heading, 0, y, width, 300, align='center', size=12, bold=True))
        y += 320
    return section('ReportHeader', y + 40, cs)

# ------------------------------------------------------------------ flat family
def flat(name, caption, cols, totals=None, total_label='Total:', close='', unload=False, heading='Price List',
         heading_in_page=False, notes=(), width=11000, maximized=True, company_in_page=False, data=''):
    """cols: (caption, field, fmt, align, weight[, caption name, field name]) ; totals: {field: (fmt, name)}"""
    spec = [{'cap': c[0], 'field': c[1], 'fmt': c[2], 'align': c[3], 'w': c[4],
             'capname': c[5] if len(c) > 5 else None, 'fname': c[6] if len(c) > 6 else None} for c in cols]
    pos = place(spec, width)
    secs = []
    if company_in_page:
        secs.append(section('ReportHeader', 0, []))
    else:
        secs.append(company_header(width, heading, heading_in_page=heading_in_page))
    ph, y = [], 0
    if company_in_page:
        ph.append(label('lblCompanyName', '', 0, y, width, 300, align='center', size=12, bold=True)); y += 320
    if heading_in_page or company_in_page:
        ph.append(label('lblHeading', heading, 0, y, width, 300, align='center', size=12, bold=True)); y += 320
    ph.append(label('lblPage', 'Page %p of %P', width - 2000, y, 2000, align='right')); y += 260
    for i, (c, (x, w)) in enumerate(zip(spec, pos)):
        if c['cap'] is not None:
            ph.append(label(c['capname'] or 'lblCol%d' % (i + 1), c['cap'], x, y, w, align=c['align'], bold=True))
    y += 260
    ph.append(line('linHeader', y + 20, width))
    secs.append(section('PageHeader', y + 60, ph))
    det = []
    for i, (c, (x, w)) in enumerate(zip(spec, pos)):
        if isinstance(c['field'], list):       # several fields in one column
            part = w // len(c['field'])
            for k, f in enumerate(c['field']):
                if f.startswith('='):
                    det.append(label('lblFixed%d' % k, f[1:], x + k * part, 0, part, align='center'))
                else:
                    det.append(text(f, x + k * part, 0, part, c['fmt'], c['align']))
        elif c['field']:
            det.append(text(c['field'], x, 0, w, c['fmt'], c['align'], name=c['fname']))
    secs.append(section('Detail', LINE_H, det))
    secs.append(section('PageFooter', 0, []))
    rf, y = [line('linTotal', 20, width)], 60
    if totals:
        first = None
        for i, (c, (x, w)) in enumerate(zip(spec, pos)):
            f = c['field'] if isinstance(c['field'], str) else None
            key = next((k for k in totals if f and k.lower() == f.lower()), None)
            if key:
                fmt, fname = totals[key]
                rf.append(func(key, x, y, w, fmt, name=fname))
                first = x if first is None else first
        if total_label:
            rf.append(label('lblTotal', total_label, max(0, first - 1600), y, 1500, align='right', bold=True))
        y += 280
    for k, n in enumerate(notes):
        rf.append(label('lblNote%d' % k, n, 0, y, width, 240, canGrow=True)); y += 260
    secs.append(section('ReportFooter', y + 40, rf))
    design(name, caption, secs, width, maximized, close, unload, data)

flat('rptStockValueItemWise', 'Stock Value Itemwise', [
    ('Inv No.', 'InvNo', '', 0, 1), ('Inv Date', 'InvDate', '', 0, 1.2), ('Party', 'Party', '', 0, 2.5),
    ('Batch', 'Batch', '', 0, 1), ('Expiry', 'Expiry', '', 0, 1.2), ('PRate', 'PRate', A, 'right', 1),
    ('Qty', 'Qty', Q, 'right', 1)], {'Qty': (Q, None)})
flat('rptStockValueSimple', 'Stock Value report', [
    ('Particulars', 'ItemName', '', 0, 3), ('Code', 'ItemCode', '', 0, 1.5), ('Rack', 'Rack', '', 0, 1),
    ('Qty', 'Qty', Q, 'right', 1), ('Cost', 'PRate', A, 'right', 1), ('Value', 'Value', A, 'right', 1.2)],
    {'Qty': (Q, None), 'PRate': (A, None), 'Value': (A, None)}, 'Total :', STOCK, heading_in_page=True)
flat('rptTopCustomer', 'Sales Report', [
    ('Supplier', 'Party', '', 0, 2.5), ('Address', 'address', '', 0, 3), ('Phone', 'Phone', '', 0, 1.5),
    ('Value', 'Amount', A, 'right', 1.2)], {'Amount': (A, None)}, close=PURCH, unload=True)
flat('rptPriceList', 'Stock Value report', [
    ('Item Code', 'ItemCode', '', 0, 1.5, 'lblItemCode'), ('Particulars', 'ItemName', '', 0, 3),
    ('Cost', 'PRate', A, 'right', 1, 'lblCost', 'txtPRate'), ('Value', 'Value', A, 'right', 1, 'lblValue', 'txtValue')],
    {'PRate': (A, 'fnPRate'), 'Value': (A, 'fnValue')}, 'Total :', SALES, heading_in_page=True)
flat('rptPurchaseCategory', 'Purchase Category Report', [
    ('Item Name', 'Item', '', 0, 3), ('Batch', 'Batch', '', 0, 1), ('Expiry', 'Expiry', '', 0, 1.2),
    ('Qty', 'Qty', Q, 'right', 1), ('Value', 'Amount', A, 'right', 1.2)], {'Qty': (Q, None), 'Amount': (A, None)},
    close=PURCH, unload=True)
flat('rptPurchaseDayBook', 'Purchase Report', [
    ('Date:', 'InvDate', '', 0, 1.2), ('Supplier', 'Supplier', '', 0, 2.5), ('TIN No', 'FAX', '', 0, 1.3),
    ('InvNo', 'InvoiceNo', '', 0, 1), ('Profit Per', 'Profit', 'NOKAMT', 'right', 1),
    ('Value', 'Amount', A, 'right', 1.2)], {'Amount': (A, None)}, close=PURCH, unload=True)
flat('rptSalesSupplier', 'Sales Report Supplier Wise', [
    ('Item Name', 'ItemName', '', 0, 3), ('Qty', 'Qty', Q, 'right', 1), ('Free', 'Free', Q, 'right', 1),
    ('Rate', 'Rate', A, 'right', 1, 'lblRate'), ('Value', 'Amount', A, 'right', 1.2, 'lblValue')],
    {'Qty': (Q, None), 'Free': (Q, None), 'Amount': (A, None)}, close=SALES, unload=True)
flat('rptPurchaseItemWise', 'Purchase Report', [
    ('Date:', 'InvDate', '', 0, 1.2), ('Supplier', 'Supplier', '', 0, 2.5), ('Inv No', 'InvNo', '', 0, 1),
    ('Qty', 'Qty', Q, 'right', 1), ('Rate', 'Rate', A, 'right', 1), ('Value', 'Amount', A, 'right', 1.2)],
    {'Qty': (Q, None), 'Amount': (A, None)}, close=PURCH, unload=True)
flat('rptPresumptiveDayBook', 'Presumptive Tax Report', [
    ('DATE', 'InvDate', '', 0, 1.2), ('BILLS', ['MinNo', '=-', 'MaxNo'], '', 'center', 2),
    ('EXEMPTED', 'Medicine', A, 'right', 1.2), ('NON- MEDICINAL', 'NonMedicine', A, 'right', 1.2),
    ('TOTAL', 'TOTAL', Q, 'right', 1.2)], {'Medicine': (A, None), 'NonMedicine': (A, None), 'TOTAL': (A, None)},
    close=PURCH, unload=True)
flat('rptMovingItems', 'Moving Items', [
    ('Caegory', 'Category', '', 0, 1.5), ('Product & Packing', 'ItemCode', '', 0, 2.5),
    ('Manufacturer', 'MnfName', '', 0, 1.8), ('Sold Qty', 'Balance', Q, 'right', 1, 'lblBalance'),
    ('Value:', 'Value', A, 'right', 1, 'lblValue'), ('PTR', 'AvgPTR', A, 'right', 1, 'lblPTR'),
    ('MRP', 'AvgMRP', A, 'right', 1, 'lblMRP')], {'Balance': (Q, 'rptFuncBalance'), 'Value': (A, 'rptFuncValue')},
    notes=['The Rates (MRP PTR SRATE) shown here may vary according to batch available for sale.'])
flat('rptVATReport', 'VAT REPORT', [
    ('Date:', 'iNVdATE', 'GNokDate', 0, 1.3), ('VchNo', 'InvoiceNo', '', 0, 1), ('Party', 'Supplier', '', 0, 2.3),
    ('Tax No', 'FAX', '', 0, 1.2), ('Taxable', 'Taxable', A, 'right', 1.1), ('Tax', 'Tax', A, 'right', 1),
    ('Value', 'Amount', A, 'right', 1.1)], {'Taxable': (A, None), 'Tax': (A, None), 'Amount': (A, None)},
    close=PURCH, unload=True, heading_in_page=True)
flat('rptSalesSummaryDateWise', 'Sales Report Customer Wise', [
    ('InvDate', 'InvDate', '', 0, 1.3), ('Bills', 'SalesCount', Q, 'right', 1), ('Returns', 'SRCount', Q, 'right', 1),
    ('Sales', 'Sales', A, 'right', 1.2), ('Returns', 'Returns', A, 'right', 1.2), ('Net Amount', 'Net', A, 'right', 1.3)],
    {'SalesCount': (A, None), 'SRCount': (A, None), 'Sales': (A, None), 'Returns': (A, None), 'Net': (A, None)},
    close=SALES, unload=True)
flat('rptSalesItemWise', 'Sales Report', [
    ('Date:', 'InvDate', '', 0, 1.2), ('Inv No', 'InvNo', '', 0, 1), ('Party', ['Party', 'Address'], '', 0, 3.4),
    ('Qty', 'Qty', Q, 'right', 0.9), ('Free', 'Free', Q, 'right', 0.9), ('Rate', 'Rate', A, 'right', 1),
    ('Value', 'Amount', A, 'right', 1.1)], {'Qty': (Q, None), 'Free': (Q, None), 'Amount': (A, None)},
    close=SALES, unload=True,
    notes=['The Value shown here is not adjusted for discount, Round off of the bill. Actual value may differ.'])
flat('rptPurchaseItemDetail', 'Purchase Item Wise', [
    ('Date', 'InvDate', 'd-M-yy', 0, 1), ('InvNo', 'InvNo', '', 0, 1), ('Item Name', 'Item', '', 0, 2.6),
    ('Batch', 'Batch', '', 0, 1), ('Qty', 'Qty', Q, 'right', 0.8), ('Free', 'Free', Q, 'right', 0.8),
    ('Rate', 'Rate', '#0', 'right', 0.9), ('MRP', 'MRP', A, 'right', 0.9), ('Value', 'Amount', A, 'right', 1.1)],
    {'Qty': (Q, None), 'Free': (Q, None), 'Amount': (A, None)}, close=PURCH, unload=True)
flat('rptSalesCustomer', 'Sales Report Customer Wise', [
    ('InvDate', 'InvDate', '', 0, 1.2), ('Inv No', 'InvNo', '', 0, 1), ('Gross Amount', 'GrossAmount', A, 'right', 1.2),
    ('Tax', 'TaxAmt', A, 'right', 1), ('Ast', 'AstAmt', A, 'right', 1), ('Discount:', 'Discount', A, 'right', 1),
    ('Expense:', 'OtherExpense', A, 'right', 1), ('Bill Amount', 'Amount', A, 'right', 1.2)],
    {f: (A, None) for f in ['GrossAmount', 'TaxAmt', 'AstAmt', 'Discount', 'OtherExpense', 'Amount']},
    close=SALES, unload=True)
flat('rptStock', 'Stock Report', [
    ('ItemName', 'ItemName', '', 0, 2.6)] + [(c, f, Q, 'right', 1) for c, f in [
        ('Opening', 'Opening'), ('Sales', 'Sales'), ('SalesRet', 'SalesReturn'), ('Adj-Out', 'QtyOut'),
        ('Purchase', 'Purchase'), ('Purch-Ret', 'PurchaseReturn'), ('Adj-IN', 'QtyIN'), ('Balance', 'Balance')]],
    dict({f: (Q, None) for f in ['Opening', 'Sales', 'SalesReturn', 'QtyOut', 'Purchase', 'PurchaseReturn', 'Balance']},
         QtyIN=(Q, None)), close=STOCK, heading='Consolidated Stock Report as on ', width=15000, )
# five designs no window opens
flat('rptSalesDayBookCondensed', 'Sales Daybook', [
    ('MOP', 'MOP', '', 0, 1), ('InvDate', 'InvDate', '', 0, 1.2), ('InvNo', 'InvNo', '', 0, 1),
    ('Amount', 'BillAmount', A, 'right', 1.2), ('Customer', 'LAliasName', '', 0, 2.5), ('Area', 'Area', '', 0, 1.5)],
    {'BillAmount': (A, None)}, close=SALES, unload=True, data='dePurchase.cmdSalesDayBookCondensed')
flat('rptSalesDetail', 'Sales Detail', [
    ('Item', 'ItemName', '', 0, 2.6), ('Qty', 'Qty', Q, 'right', 1), ('SRate', 'SRate', A, 'right', 1),
    ('Tax', 'TaxAmount', A, 'right', 1), ('Ast', 'AstAmount', A, 'right', 1), ('PValue', 'PValue', A, 'right', 1.1),
    ('Amount', 'Amount', A, 'right', 1.2)], {f: (A, None) for f in ['TaxAmount', 'AstAmount', 'PValue', 'Amount']},
    close=SALES)
sum_cols = [('Inv No', 'InvNo', '', 0, 1), ('InvDate', 'InvDate', '', 0, 1.2), ('Party', 'Party', '', 0, 2.4),
            ('Tax Mode', 'TaxType', '', 0, 1), ('Tax', 'TaxAmt', A, 'right', 1), ('Ast', 'AstAmt', A, 'right', 1),
            ('Discount', 'Discount', A, 'right', 1), ('Bill Amount', 'BillAmount', A, 'right', 1.2)]
sum_tot = {f: (A, None) for f in ['TaxAmt', 'AstAmt', 'Discount', 'BillAmount']}
flat('rptSalesSummary', 'Sales Summary', sum_cols, sum_tot, close=SALES)
flat('rptSalesSummaryCustWise', 'Sales Summary Customer Wise', sum_cols, sum_tot, close=SALES)
flat('rptStockShort', 'Stock short report', [
    ('Item', 'ItemName', '', 0, 3), ('Qty', 'Qty', Q, 'right', 1), ('MRP', 'MRP', A, 'right', 1)], None, None, STOCK)

# --------------------------------------------------------------- hierarchical
def cols_at(spec, width):
    """spec: list of (key, weight) -> {key: (x, w)}"""
    pos = place([{'w': w} for _, w in spec], width)
    return {k: p for (k, _), p in zip(spec, pos)}

def row(items, grid, y=0, kind='text'):
    """items: (col, field_or_caption, fmt, align[, name]) placed at the grid's columns."""
    out = []
    for it in items:
        col, val, fmt, al = it[0], it[1], it[2] if len(it) > 2 else '', it[3] if len(it) > 3 else 0
        name = it[4] if len(it) > 4 else None
        x, w = grid[col]
        if kind == 'label': out.append(label(name or 'lbl' + val.strip(' :%./&').replace(' ', ''), val, x, y, w, align=al, bold=True))
        elif kind == 'func': out.append(func(val, x, y, w, fmt, name=name))
        else: out.append(text(val, x, y, w, fmt, al, name=name))
    return out

def hier(name, caption, data, captions, groups, detail, footers, report_footer, width=11000, close='', unload=False,
         heading='Price List', maximized=True, heading_in_page=False, logo=False, address=False, rf_label='Total :',
         page_number=True, company_in_page=False):
    """captions: list of label rows; groups: list per level of control lists (header); footers: list per level of
    control lists (group footer) ; detail: control list; report_footer: control list (functions)."""
    secs = []
    if company_in_page:
        secs.append(section('ReportHeader', 0, []))
    else:
        secs.append(company_header(width, heading, address=address, logo=logo, heading_in_page=heading_in_page))
    ph, y = [], 0
    if company_in_page:
        ph.append(label('lblCompanyName', '', 0, y, width, 300, align='center', size=12, bold=True)); y += 320
    if heading_in_page or company_in_page:
        ph.append(label('lblHeading', heading, 0, y, width, 300, align='center', size=12, bold=True)); y += 320
    if page_number:
        ph.append(label('lblPage', 'Page %p of %P', width - 2000, y, 2000, align='right')); y += 260
    for r in captions:
        for c in r: c['y'] = y
        ph += r; y += 260
    ph.append(line('linHeader', y + 20, width))
    secs.append(section('PageHeader', y + 60, ph))
    for lvl, g in enumerate(groups):
        h = max([c['y'] for c in g] + [0]) + LINE_H
        secs.append(section('GroupHeader', h if g else 0, g, lvl, 'GroupHeader%d' % (lvl + 1)))
    dh = max([c['y'] for c in detail] + [0]) + LINE_H
    secs.append(section('Detail', dh, detail, len(groups)))
    for lvl in reversed(range(len(groups))):
        f = footers[lvl] if lvl < len(footers) else []
        h = max([c['y'] for c in f] + [-LINE_H]) + LINE_H + (60 if f else 0)
        secs.append(section('GroupFooter', h, f, lvl, 'GroupFooter%d' % (lvl + 1)))
    secs.append(section('PageFooter', 0, []))
    rf = []
    if report_footer:
        rf = [line('linTotal', 20, width)]
        for c in report_footer: c['y'] += 60
        first = min(c['x'] for c in report_footer if c['type'] == 'function') if any(
            c['type'] == 'function' for c in report_footer) else 2000
        if rf_label: rf.append(label('lblTotal', rf_label, max(0, first - 1600), 60, 1500, align='right', bold=True))
        rf += report_footer
    secs.append(section('ReportFooter', (max([c['y'] for c in rf] + [0]) + LINE_H + 40) if rf else 0, rf))
    design(name, caption, secs, width, maximized, close, unload, data)

def caps(grid, items): return row(items, grid, kind='label')

g = cols_at([('a', 2.6), ('b', 1.2), ('c', 1.2), ('q', 1), ('p', 1), ('v', 1.2)], 11000)
hier('rptStockValue', 'Stock Value report', 'DeStock.cmdStockValue',
     [caps(g, [('a', 'ItemCode'), ('b', 'Batch'), ('c', 'Expiry'), ('q', 'Qty', '', 'right'), ('p', 'Cost', '', 'right'),
               ('v', 'Value', '', 'right')])],
     [row([('a', 'ItemName', '', 0)], g)],
     row([('b', 'Batch'), ('c', 'Expiry'), ('q', 'QTY', Q, 'right'), ('p', 'PRate', A, 'right'), ('v', 'Value', A, 'right')], g),
     [row([('q', 'QTY', Q, 0, 'fnGroupQty'), ('p', 'PRate', A, 0, 'fnGroupPRate'), ('v', 'Value', A, 0, 'fnGroupValue')], g, kind='func')],
     row([('q', 'QTY', Q), ('p', 'PRate', A), ('v', 'Value', A)], g, kind='func'), close=STOCK)

g = cols_at([('a', 1.8), ('b', 1.2), ('c', 1.2), ('d', 1.1), ('q', 0.9), ('p', 1), ('m', 1), ('v', 1.1)], 11000)
c2 = caps(g, [('a', 'Batch'), ('b', 'InvNo:'), ('c', 'InvDate:'), ('d', 'Expiry'), ('q', 'Qty', '', 'right'),
              ('p', 'Cost/Prate', '', 'right'), ('m', 'MRP', '', 'right'), ('v', 'PValue', '', 'right')])
x = cols_at([('a', 3), ('b', 3), ('c', 2)], 11000)
hier('rptStockItem', 'Stock Item report', 'DeStock.cmdStockItem',
     [caps(x, [('a', 'ItemCode'), ('b', 'Composition:'), ('c', 'Manufacturer')]), c2],
     [row([('a', 'ItemName'), ('b', 'Description'), ('c', 'MnfName')], x)],
     row([('a', 'Batch'), ('b', 'InvNo'), ('c', 'InvDate'), ('d', 'Expiry'), ('q', 'QTY', Q, 'right'),
          ('p', 'PRate', A, 'right'), ('m', 'MRP', A, 'right'), ('v', 'Value', A, 'right')], g),
     [row([('q', 'QTY', Q, 0, 'fnGroupQty'), ('v', 'Value', '', 0, 'fnGroupValue')], g, kind='func')],
     row([('q', 'QTY', '0.00'), ('v', 'Value', A)], g, kind='func'), close=STOCK)

g = cols_at([('a', 2.6), ('b', 1.2), ('q', 1), ('d', 2.4), ('e', 1.6)], 11000)
g2 = cols_at([('a', 1.5), ('q', 1), ('x', 1.2), ('i', 1.2), ('t', 1.2), ('p', 2.5)], 11000)
hier('rptStockExpired', 'Expired Stock', 'DeStock.cmdStockExpired',
     [caps(g, [('a', 'Product'), ('b', 'MnfCode'), ('q', 'QOH', '', 'right'), ('d', 'Composition'), ('e', 'Category')]),
      caps(g2, [('a', 'Batch'), ('q', 'Qty', '', 'right'), ('x', 'Expiry'), ('i', 'InvNo'), ('t', 'InvDate'), ('p', 'Party')])],
     [row([('a', 'ItemCode'), ('b', 'MnfName'), ('q', 'Qty', '0', 'right'), ('d', 'Description'), ('e', 'category')], g),
      row([('a', 'Batch'), ('q', 'Qty', Q, 'right', 'txtBatchQty'), ('x', 'Expiry')], g2)],
     row([('i', 'InvNo'), ('t', 'InvDate'), ('p', 'Party')], g2), [],
     [func('Qty', g['q'][0], 0, g['q'][1], Q, name='fnItemQty', level=0),
      func('Qty', g2['q'][0], 0, g2['q'][1], Q, name='fnBatchQty', level=1)],
     close='', rf_label='')

g = cols_at([('a', 2.2), ('b', 1), ('c', 0.8), ('d', 0.7), ('e', 0.9), ('i', 0.9), ('t', 1), ('p', 1.6),
             ('ba', 0.9), ('q', 0.7), ('r', 0.9)], 15000)
hier('rptStockReorderLastPurchase', 'Stock Reorder Last Purchase', 'DeStock.cmdStockReorderLastPurchase',
     [caps(g, [('a', 'Product'), ('b', 'MnfCode'), ('c', 'QOH', '', 'right'), ('d', 'ROL', '', 'right'),
               ('e', 'Value:', '', 'right'), ('i', 'InvNo'), ('t', 'InvDate'), ('p', 'Party'), ('ba', 'Batch'),
               ('q', 'Qty', '', 'right'), ('r', 'PRate:', '', 'right')])],
     [row([('a', 'ItemName'), ('b', 'MnfName'), ('c', 'Balance', '0', 'right'), ('d', 'ROL', '0', 'right'),
           ('e', 'Value', '0', 'right')], g)],
     row([('i', 'InvNo'), ('t', 'InvDate'), ('p', 'Party'), ('ba', 'Batch'), ('q', 'Qty', Q, 'right'),
          ('r', 'PRate', A, 'right')], g),
     [row([('q', 'Qty', Q, 0, 'fnGroupQty')], g, kind='func')],
     [func('Balance', g['c'][0], 0, g['c'][1], Q, level=0), func('ROL', g['d'][0], 0, g['d'][1], Q, level=0),
      func('Value', g['e'][0], 0, g['e'][1], A, level=0)],
     width=15000, close=SALES, unload=True, heading='Stock Reorder Last Purchase', rf_label='')

g = cols_at([('r', 1), ('n', 3), ('q', 1), ('t', 1.2), ('x', 1.2), ('m', 1.3)], 11000)
hier('rptTaxStatement', 'Tax Statement', 'DeEnterDocuments.cmdTaxStatement',
     [caps(g, [('r', 'Tax %'), ('n', 'Item Name', '', 0, 'lblItemName'), ('q', 'Qty', '', 'center', 'lblQty'),
               ('t', 'Taxable', '', 'right'), ('x', 'Tax', '', 'right'), ('m', 'Amount', '', 'right')])],
     [[label('lblAt', '@', 0, 0, 200), text('GSTPER', 200, 0, 500), label('lblPer', '%', 700, 0, 200),
       text('TaxOnMrp', 1000, 0, 1500)]],
     row([('n', 'ItemName'), ('r', 'ItemCode'), ('q', 'Qty', Q, 'right'), ('t', 'Amount', A, 'right'),
          ('x', 'TaxAmount', A, 'right'), ('m', 'BillAmount', A, 'right')], g),
     [[line('linGroup1', 0, 11000), func('TaxPer', g['r'][0], 40, g['r'][1], '0.0', name='fnAvgTax', agg='Avg')] +
      row([('q', 'Qty', A, 0, 'fnGroupQty'), ('t', 'Amount', A, 0, 'fnGroupAmount'), ('x', 'TaxAmount', A, 0, 'fnGroupTax'),
           ('m', 'BillAmount', A, 0, 'fnGroupBill')], g, 40, kind='func') + [line('linGroup2', 290, 11000)]],
     row([('q', 'Qty', A), ('t', 'Amount', A), ('x', 'TaxAmount', A), ('m', 'BillAmount', A)], g, kind='func'),
     close=SALES, unload=True, heading_in_page=True, logo=True, address=True, rf_label='Total:')

g = cols_at([('d', 1.2), ('s', 2.8), ('i', 1.2), ('q', 0.9), ('pl', 1), ('mi', 1), ('a', 1.2)], 11000)
gd = cols_at([('n', 2.6), ('b', 1.2), ('e', 1.2), ('q', 0.9), ('pl', 1), ('mi', 1), ('a', 1.2)], 11000)
hier('rptPurchaseDaybookDetail', 'Purchase Report Detail', 'dePurchase.cmdPurchaseDetail',
     [caps(g, [('d', 'Date'), ('s', 'Supplier'), ('i', 'InvNo'), ('pl', 'Plus', '', 'right'), ('mi', 'Minus', '', 'right'),
               ('a', 'Amount', '', 'right')])],
     [row([('d', 'InvDate'), ('s', 'LAliasName'), ('i', 'InvNo')], g)],
     row([('n', 'ItemName'), ('b', 'Batch'), ('e', 'Expiry', 'mmm/yy'), ('q', 'Qty', '', 'right'), ('a', 'Amount', '', 'right')], gd),
     [row([('q', 'Qty', Q, 0, 'fnGroupQty'), ('a', 'Amount', A, 0, 'fnGroupAmount')], gd, kind='func') +
      row([('pl', 'OtherExpense', A, 'right'), ('mi', 'Discount', A, 'right'), ('a', 'BillAmount', A, 'right')], gd, 260)],
     row([('q', 'Qty', Q)], gd, kind='func') + row([('a', 'Amount', A)], gd, kind='func') +
     [func('OtherExpense', gd['pl'][0], 260, gd['pl'][1], A, level=0), func('Discount', gd['mi'][0], 260, gd['mi'][1], A, level=0),
      func('BillAmount', gd['a'][0], 520, gd['a'][1], A, level=0)],
     close=PURCH)

g = cols_at([('d', 1.1), ('c', 2.4), ('i', 0.9), ('m', 0.9), ('t', 1), ('x', 1), ('s', 1), ('e', 1), ('a', 1.2)], 11000)
hier('rptSalesDayBook', 'Sales Report', 'dePurchase.cmdsalesRegister',
     [caps(g, [('d', 'InvDate'), ('c', 'Customer'), ('i', 'Inv No'), ('m', 'MOP'), ('t', 'Tax', '', 'right'),
               ('x', 'MRPTax', '', 'right'), ('s', 'Disc', '', 'right'), ('e', 'Exp', '', 'right'), ('a', 'Amount', '', 'right')])],
     [row([('d', 'InvDate')], g)],
     row([('c', 'LAliasName'), ('i', 'InvNo'), ('m', 'MOP'), ('t', 'TaxAmt', A, 'right'), ('x', 'AstAmt', A, 'right'),
          ('s', 'Discount', A, 'right'), ('e', 'OtherExpense', A, 'right'), ('a', 'BillAmt', A, 'right')], g),
     [row([('t', 'TaxAmt', A, 0, 'fnGroupTax'), ('x', 'AstAmt', A, 0, 'fnGroupAst'), ('s', 'Discount', A, 0, 'fnGroupDisc'),
           ('e', 'OtherExpense', A, 0, 'fnGroupExp'), ('a', 'BillAmt', A, 0, 'fnGroupBill')], g, kind='func')],
     row([('t', 'TaxAmt', A), ('x', 'AstAmt', A), ('s', 'Discount', A), ('e', 'OtherExpense', A), ('a', 'BillAmt', A)], g, kind='func'),
     close=SALES, unload=True, heading='Sales Report Summary', rf_label='Total:')

g = cols_at([('a', 2), ('b', 2), ('c', 3), ('d', 3)], 11000)
gd = cols_at([('d', 1.1), ('i', 1), ('q', 0.8), ('f', 0.8), ('b', 1.1), ('p', 0.9), ('s', 0.9), ('m', 0.9)], 11000)
hier('rptCompositionWise', 'compositionWise', 'dePurchase.cmdComposition_Grouping',
     [caps(g, [('a', 'MnfName:'), ('b', 'ItemCode:'), ('c', 'ItemName:'), ('d', 'Composition')])],
     [row([('a', 'MnfName'), ('b', 'ItemCode'), ('c', 'ItemName'), ('d', 'Description')], g) +
      [dict(c, y=260) for c in caps(gd, [('d', 'InvDate:'), ('i', 'InvNo:'), ('q', 'Qty:'), ('f', 'Free:', '', 'center'),
                                         ('b', 'Batch:'), ('p', 'Prate:', '', 'right'), ('s', 'Srate:', '', 'right'),
                                         ('m', 'MRP:', '', 'right')])]],
     row([('d', 'InvDate'), ('i', 'InvNo'), ('q', 'Qty'), ('f', 'Free', '', 'center'), ('b', 'Batch'),
          ('p', 'Prate', '', 'right'), ('s', 'Srate', '', 'right'), ('m', 'MRP', '', 'right')], gd),
     [], [], close=PURCH, maximized=False, page_number=True)

gd = cols_at([('b', 1.2), ('t', 1.2), ('d', 1.2), ('a', 1.1), ('p', 1.1), ('y', 1), ('l', 1.2)], 11000)
gh = cols_at([('k', 1.3), ('v', 3), ('k2', 0.9), ('v2', 1.6), ('k3', 1.6), ('v3', 1.1)], 11000)
hier('rptOutStandingreport', 'rptOutStandingreport', 'dePurchase.OutStandingreport', [],
     [[label('lblCustomer', 'Customer:', gh['k'][0], 0, gh['k'][1], bold=True), text('LAliasName', gh['v'][0], 0, gh['v'][1], '0.00'),
       label('lblPhone', 'Phone:', gh['k2'][0], 0, gh['k2'][1], bold=True), text('Phone', gh['v2'][0], 0, gh['v2'][1], '0.00'),
       label('lblBalancePayable', 'Balance Payable:', gh['k3'][0], 0, gh['k3'][1], bold=True),
       text('Balance', gh['v3'][0], 0, gh['v3'][1], A, 'right', name='txtPartyBalance'),
       label('lblArea', 'Area:', gh['k'][0], 260, gh['k'][1], bold=True), text('Area', gh['v'][0], 260, gh['v'][1], '0.00'),
       label('lblCreditDays', 'CreditDays:', gh['k2'][0], 260, gh['k2'][1], bold=True),
       text('CreditDays', gh['v2'][0], 260, gh['v2'][1], '0.00')] +
      [dict(c, y=520) for c in caps(gd, [('b', 'BillNo:'), ('t', 'Vchtype:'), ('d', 'Vchdate:'), ('a', 'Amount:', '', 'right'),
                                         ('p', 'Paid:', '', 'right'), ('y', 'DelayDays:', '', 'right'), ('l', 'Balance:', '', 'right')])]],
     row([('b', 'BillNo'), ('t', 'Vchtype'), ('d', 'Vchdate'), ('a', 'Amount', A, 'right'), ('p', 'paidamount', A, 'right'),
          ('y', 'DelayDays', Q, 'right'), ('l', 'Balance', A, 'right')], gd),
     [[label('lblSubTotal', 'Sub Total :', gd['y'][0], 0, gd['y'][1], align='right', bold=True),
       func('Balance', gd['l'][0], 0, gd['l'][1], A, name='fnSubTotal', level=1)]],
     [func('Balance', gd['l'][0], 0, gd['l'][1], A, name='fnGrandTotal', level=0)],
     maximized=False, rf_label='Grand Total :')

gd = cols_at([('i', 1), ('d', 1.2), ('l', 2.6), ('b', 1.1), ('q', 0.9), ('f', 0.9), ('a', 1.3)], 11000)
hier('rptmanufacturerWiseFreeCustomers', 'manufacturerWiseFreeCustomers', 'dePurchase.manufacturerWiseFree', [],
     [[label('lblItemCode', 'ItemCode:', 0, 0, 1100, bold=True), text('ItemCode', 1150, 0, 2500),
       label('lblItemName', 'ItemName:', 3800, 0, 1100, bold=True), text('ItemName', 4950, 0, 5000)] +
      [dict(c, y=260) for c in caps(gd, [('i', 'InvNo:'), ('d', 'InvDate:'), ('l', 'LAliasName:'), ('b', 'Batch:'),
                                         ('q', 'Qty:', '', 'right'), ('f', 'Free:', '', 'right'), ('a', 'FreeMRPValue', '', 'right')])]],
     row([('i', 'InvNo'), ('d', 'InvDate'), ('l', 'LAliasName'), ('b', 'Batch'), ('q', 'Qty', '', 'right'),
          ('f', 'Free', '', 'right'), ('a', 'Amount', '', 'right')], gd),
     [row([('q', 'Qty', '', 0, 'fnGroupQty'), ('f', 'Free', '', 0, 'fnGroupFree'), ('a', 'Amount', '', 0, 'fnGroupAmount')], gd, kind='func')],
     row([('q', 'Qty'), ('f', 'Free'), ('a', 'Amount')], gd, kind='func'),
     close=SALES, unload=True, maximized=False, company_in_page=True, rf_label='Total:')

# rptStockandSales: flat over the stock-and-sales work table
g = cols_at([('n', 2.4)] + [(k, 1) for k in ['ob', 'pq', 'pf', 'pr', 'sq', 'sf', 'sr', 'cb', 'br', 'cv', 'sv', 'sp']], 15000)
up = caps(g, [('pq', 'Purchase', '', 'center'), ('sq', 'Sales', '', 'center'), ('cv', 'Value', '', 'center'),
              ('cb', 'Stock', '', 'right', 'lblStock'), ('sv', 'Sales', '', 'right', 'lblSalesValue'),
              ('sp', 'SalesPVal', '', 'right')])
low = caps(g, [('n', 'ItemName'), ('ob', 'OB', '', 'right'), ('pq', 'Qty', '', 'right', 'lblPurQty'),
               ('pf', 'Free', '', 'right', 'lblPurFree'), ('pr', 'Ret', '', 'right', 'lblPurRet'),
               ('sq', 'Qty', '', 'right', 'lblSaleQty'), ('sf', 'Free', '', 'right', 'lblSaleFree'),
               ('sr', 'Ret', '', 'right', 'lblSaleRet'), ('cb', 'CB', '', 'right'), ('br', 'Break', '', 'right')])
fx = lambda x: 0 if x < 0 else x
rf = []
for i, (cap, f, fmt) in enumerate([('Opening Qty', 'OPQty', '0.00'), ('Purchased Qty', 'PurQty', '0.00'),
                                   ('Purchased Qty Free', 'PurFreeQty', '0.00'), ('Purchase Return Qty', 'PretQty', Q)]):
    rf += [label('lblSum%s' % f, cap, 0, i * 260, 2200), func(f, 2300, i * 260, 1800, fmt)]
for i, (cap, f, fmt) in enumerate([('Closing Qty', 'CloseQty', '0'), ('Sale Qty', 'SaleQty', '0'),
                                   ('Sale Qty Free', 'SaleFreeQty', '0'), ('Sale Return Qty', 'SRetQty', '0')]):
    rf += [label('lblSum%s' % f, cap, 4800, i * 260, 2200), func(f, 7100, i * 260, 1800, fmt)]
for i, (cap, f, fmt) in enumerate([('Closing Stock Value', 'CloseValue', A), ('Sales Value (SRate)', 'SaleValueInSRate', '0.00'),
                                   ('Sales Value (PRate)', 'SaleValue', '0.00')]):
    rf += [label('lblSum%s' % f, cap, 9600, i * 260, 2400), func(f, 12100, i * 260, 1800, fmt)]
hier('rptStockandSales', 'Stock Report', 'DeStock.tempStockHistory', [up, low], [],
     row([('n', 'ItemCode'), ('ob', 'OPQty', Q, 'right'), ('pq', 'PurQty', '', 'right'), ('pf', 'PurFreeQty', '', 'right'),
          ('pr', 'PretQty', Q, 'right'), ('sq', 'SaleQty', '0', 'right'), ('sf', 'SaleFreeQty', Q, 'right'),
          ('sr', 'SRetQty', '0', 'right'), ('cb', 'CloseQty', '0', 'right'), ('br', 'BRokenQty', '0', 'right'),
          ('cv', 'CloseValue', '0.00', 'right'), ('sv', 'SaleValueInSRate', '0.00', 'right'), ('sp', 'SaleValue', '0.00', 'right')], g),
     [], rf, width=15000, close=STOCK, heading='Consolidated Stock Report as on ', rf_label='')

g = cols_at([('n', 3.4), ('u', 1.2), ('p', 1), ('t', 1), ('s', 1), ('m', 1)], 11000)
hier('rptPricelistVarn', 'Price List', 'DeStock.cmdOrderForm', [],
     [[text('MnfName', 0, 0, 11000, '', 'center', bold=True)] +
      [dict(c, y=260) for c in caps(g, [('n', 'Product'), ('u', 'Pack'), ('p', 'PRate', '', 'right', 'lblPrate'),
                                        ('t', 'PTR', '', 'right'), ('s', 'SRate', '', 'right'), ('m', 'MRP', '', 'right')])]],
     row([('n', 'ItemName'), ('u', 'Unit'), ('p', 'PRate', '', 'right'), ('t', 'PTR', '', 'right'), ('s', 'SRate', '', 'right'),
          ('m', 'MRP', '', 'right')], g),
     [], [], address=True, page_number=False)

g = cols_at([('s', 2.6), ('d', 1.1), ('i', 1), ('b', 1), ('q', 0.8), ('bq', 0.8), ('r', 0.9), ('m', 0.9), ('mp', 0.8), ('mg', 0.9)], 11000)
hier('rptPurchasePriceList', 'Purchase Price', 'dePurchase.cmdPurchasePrice_Grouping',
     [caps(g, [('s', 'Supplier:'), ('d', 'InvDate:'), ('i', 'InvNo:'), ('b', 'Batch:'), ('q', 'Qty', '', 'right'),
               ('bq', 'BalQty', '', 'right'), ('r', 'Rate:', '', 'right'), ('m', 'MRP', '', 'right'),
               ('mp', 'Mr %', '', 'center'), ('mg', 'Margin:', '', 'right')])],
     [[text('Supplier', 0, 0, 11000, bold=True)]],
     row([('d', 'InvDate'), ('i', 'InvNo'), ('b', 'Batch'), ('q', 'Qty', Q, 'right'), ('bq', 'BalQty', Q, 'right'),
          ('r', 'Prate', A, 'right'), ('m', 'MRP', A, 'right'), ('mp', 'MArginPer', '0.00', 'center'),
          ('mg', 'MArgin', '0.00', 'right')], g),
     [], [], maximized=False, heading='Purchase Price')

def drop(name, control):
    p = os.path.join(OUT, name + '.json')
    d = json.load(open(p))
    for s in d['sections']:
        s['controls'] = [c for c in s['controls'] if c['name'] != control]
    with open(p, 'w') as f:
        json.dump(d, f, indent=1)
        f.write('\n')

drop('rptPurchasePriceList', 'lblCompanyName')

# ------------------------------------------------------------------ text report
design('rptReceiptPayment', 'RECEIPT/PAYMENT ', [
    company_header(8640, ''),
    section('PageHeader', 0, []),
    section('Detail', 300, [label('lblDescription', '', 0, 0, 8640, 280, canGrow=True, size=10)]),
    section('PageFooter', 0, []),
    section('ReportFooter', 0, [])], 8640, False, data='DeStock.Command1')

# ------------------------------------------------------------- document designs
def bill_header(width, top=False, extra=()):
    cs, y = [], 0
    if top:
        cs.append(label('lblTop', '', 0, y, width, 300, align='center', size=12, bold=True)); y += 320
    cs.append(label('lblCompanyName', '', 0, y, width, 300, align='center', size=12, bold=True)); y += 320
    if not top:
        cs.append(label('lblAddress', '', 0, y, width, 300, align='center', canGrow=True)); y += 320
    cs.append(label('lblHeading', '', 0, y, width, 300, align='center', size=12, bold=True)); y += 320
    cs.append(label('lblTax', '', 0, y, width // 2, 480, canGrow=True))
    cs.append(label('lblDlNos', '', width // 2, y, width // 2, 480, align='right', canGrow=True)); y += 500
    return section('ReportHeader', y, cs + list(extra))

def doc_group(width, pairs, captions, page=False):
    cs = []
    for (cap, field, x, y, fmt) in pairs:
        cs.append(label('lbl' + field, cap, x, y, 1300, bold=True))
        cs.append(text(field, x + 1350, y, 3000, fmt))
    y = max(p[3] for p in pairs) + 300
    if page: cs.append(label('lblPage', 'Page %p of %P', width - 1500, 0, 1500, align='right'))
    cs += [dict(c, y=y) for c in captions]
    cs.append(line('linCaptions', y + 270, width))
    return cs, y + 320

W = 11000
g = cols_at([('m', 1), ('n', 2.8), ('b', 1), ('e', 0.9), ('q', 0.7), ('p', 0.9), ('s', 0.9), ('r', 0.9), ('a', 1.1)], W)
gh, h = doc_group(W, [('Party:', 'LAliasName', 0, 0, ''), ('Voucher No:', 'VchNo', 6500, 0, ''), ('Date:', 'VchDate', 6500, 260, '')],
                  caps(g, [('m', 'MnfCode:'), ('n', 'Product Name & Packing'), ('b', 'Batch:'), ('e', 'Expiry:'),
                           ('q', 'Qty:', '', 'right'), ('p', 'Ptr:', '', 'right', 'lblPtr'), ('s', 'SRate:', '', 'right'),
                           ('r', 'MRP:', '', 'right'), ('a', 'Amount:', '', 'right')]))
foot = lambda items: [c for (cap, f, x, fmt) in items for c in (label('lbl' + f, cap, x, 60, 1100, bold=True),
                                                               text(f, x + 1150, 60, 1300, fmt, 'right', name='txt' + f))]
design('rptPurchaseBill', 'Purchase Return', [
    bill_header(W), section('PageHeader', 0, []),
    section('GroupHeader', h, gh, 0, 'DocumentHeader'),
    section('Detail', LINE_H, row([('m', 'MnfCode'), ('n', 'ItemCode'), ('b', 'Batch'), ('e', 'Expiry'), ('q', 'QtyIN', '', 'right'),
                                  ('p', 'Prate', A, 'right'), ('s', 'SRate', A, 'right'), ('r', 'MRP', A, 'right'),
                                  ('a', 'Amount', A, 'right')], g) +
            [dict(text('QtyOut', g['q'][0], 0, g['q'][1], Q, 'right'), visible=False)], 1),
    section('GroupFooter', 360, [line('linFooter', 20, W)] + foot([('OtherExp:', 'OtherExp', 0, '#0.00'), ('OtherDisc:', 'OtherDisc', 2700, A),
                                                               ('TaxAmt:', 'TaxAmt', 5400, A), ('Amount:', 'Amount', 8300, A)]), 0, 'DocumentFooter'),
    section('PageFooter', 0, []), section('ReportFooter', 0, [])], W, True, data='dePurchase.cmdPurchaseRet')

g = cols_at([('m', 1), ('n', 2.6), ('b', 1), ('e', 0.9), ('q', 0.7), ('p', 0.9), ('s', 0.9), ('a', 1), ('i', 1.1)], W)
gh, h = doc_group(W, [('Party:', 'LAliasName', 0, 0, ''), ('Voucher No:', 'VchNo', 6500, 0, ''), ('Date:', 'VchDate', 6500, 260, '')],
                  caps(g, [('m', 'MnfCode:'), ('n', 'Product Name & Packing'), ('b', 'Batch:'), ('e', 'Expiry:'),
                           ('q', 'Qty:', '', 'right'), ('p', 'Prate:', '', 'right'), ('s', 'SRate:', '', 'right'),
                           ('a', 'Amount:', '', 'right'), ('i', 'Pur. Inv. No.:')]), page=True)
design('rptExpiredStock', 'Expired Stock', [
    bill_header(W, True), section('PageHeader', 0, []),
    section('GroupHeader', h, gh, 0, 'DocumentHeader'),
    section('Detail', LINE_H, row([('m', 'MnfCode'), ('n', 'ItemCode'), ('b', 'Batch'), ('e', 'Expiry'), ('q', 'QtyBal', Q, 'right'),
                                  ('p', 'Prate', A, 'right'), ('s', 'SRate', A, 'right'), ('a', 'Amount', A, 'right'),
                                  ('i', 'PurInvNo', '#0.00')], g), 1),
    section('GroupFooter', 360, [line('linFooter', 20, W)] + foot([('OtherExp:', 'OtherExp', 0, '#0.00'), ('OtherDisc:', 'OtherDisc', 2700, '#0.00'),
                                                               ('TaxAmt:', 'TaxAmt', 5400, A), ('Amount:', 'Amount', 8300, A)]), 0, 'DocumentFooter'),
    section('PageFooter', 0, []), section('ReportFooter', 0, [])], W, True, data='dePurchase.cmdExpiredStock')

g = cols_at([('m', 1), ('n', 3), ('b', 1.1), ('e', 1), ('q', 0.8), ('s', 1), ('a', 1.2)], W)
gh, h = doc_group(W, [('Party:', 'LAliasName', 0, 0, ''), ('', 'Address', 0, 260, ''), ('Voucher No:', 'VchNo', 6500, 0, ''),
                      ('Date:', 'VchDate', 6500, 260, '')],
                  caps(g, [('m', 'MnfCode:'), ('n', 'Product Name & Packing'), ('b', 'Batch:'), ('e', 'Expiry:'),
                           ('q', 'Qty:', '', 'right'), ('s', 'Rate:', '', 'right'), ('a', 'Amount:', '', 'right')]), page=True)
gh = [c for c in gh if c['name'] != 'lblAddress']
design('rptReturns', 'Returns', [
    bill_header(W, True), section('PageHeader', 0, []),
    section('GroupHeader', h, gh, 0, 'DocumentHeader'),
    section('Detail', LINE_H, row([('m', 'MnfCode'), ('n', 'ItemCode'), ('b', 'Batch'), ('e', 'Expiry'), ('q', 'QtyBal', Q, 'right'),
                                  ('s', 'SRate', A, 'right'), ('a', 'Amount', A, 'right')], g), 1),
    section('GroupFooter', 620, [line('linFooter', 20, W), text('Amount', 8300 + 1150, 60, 1300, A, 'right', name='txtAmountTop')] +
            [dict(c, y=c['y'] + 260) for c in foot([('OtherExp:', 'OtherExp', 0, A), ('OtherDisc:', 'OtherDisc', 2700, A),
                                                    ('TaxAmt:', 'TaxAmt', 5400, A)])] +
            [label('lblAmountCaption', 'Amount:', 8300, 320, 1100, bold=True)], 0, 'DocumentFooter'),
    section('PageFooter', 0, []), section('ReportFooter', 0, [])], W, True, data='dePurchase.cmdExpiredStock')

N = 5355
design('rptCreditNote', 'CreditNote', [
    section('ReportHeader', 660, [label('lblCompanyName', '', 0, 0, N, 300, align='center', size=12, bold=True),
                                  label('LBLheadinG', '', 0, 320, N, 300, align='center', canGrow=True, visible=False)]),
    section('PageHeader', 0, []),
    section('GroupHeader', 1120, [label('lblHeading12', '', 0, 0, N, 280, align='center', bold=True, visible=False),
                                  label('lblTo', 'To:', 0, 300, 500, bold=True), text('LAliasName', 520, 300, 2800),
                                  label('lblNo', 'No:', 3400, 300, 500, bold=True), text('vchNo', 3900, 300, 1400),
                                  text('Address', 520, 560, 2800),
                                  label('lblDate', 'Date:', 3400, 560, 500, bold=True), text('Vchdate', 3900, 560, 1400, 'dd-mmm-yy'),
                                  label('lblRefNo', 'RefNo:', 3400, 820, 600, bold=True), text('RefNo', 4000, 820, 1300)], 0, 'DocumentHeader'),
    section('Detail', LINE_H, [text('DetailAliasName', 0, 0, 3600), text('amount', 3700, 0, 1600, A, 'right')], 1),
    section('GroupFooter', 820, [line('linFooter', 20, N), label('LBLDETAIL', '', 0, 60, 2000, align='right', canGrow=True),
                                 label('lblGrandTotal', 'Total:', 2100, 60, 1500, align='right', bold=True),
                                 func('amount', 3700, 60, 1600, A, name='fnTotal'),
                                 text('narration', 0, 360, N, canGrow=True)], 0, 'DocumentFooter'),
    section('PageFooter', 0, []),
    section('ReportFooter', 300, [label('lblFooter', 'Thank U Come Again ...', 0, 0, N, align='center')])],
    N, False, data='DeEnterDocuments.cmdDummy_Grouping')

g = cols_at([('sl', 0.6), ('m', 1), ('n', 3.2), ('u', 1), ('q', 0.8), ('r', 1), ('a', 1.2)], W)
gh, h = doc_group(W, [('InvNo:', 'InvNo', 0, 0, ''), ('InvDate:', 'InvDate', 6500, 0, ''), ('Party:', 'Party', 0, 260, ''),
                      ('', 'Address', 0, 520, '')],
                  caps(g, [('sl', 'SlNo:'), ('m', 'MnfCode:'), ('n', 'ItemName:'), ('u', 'Pack'), ('q', 'Qty:', '', 'right'),
                           ('r', 'Rate:', '', 'right'), ('a', 'Amount:', '', 'right')]))
gh = [c for c in gh if c['name'] != 'lblAddress']
of = []
for i, (cap, f) in enumerate([('OtherExpense:', 'OtherExpense'), ('GrossAmt:', 'GrossAmt'), ('BillAmount:', 'BillAmount'),
                              ('AdvanceAmt:', 'AdvanceAmt')]):
    of += [label('lbl' + f, cap, 6800, 60 + i * 260, 2000, align='right', bold=True), text(f, 8900, 60 + i * 260, 2100, A, 'right')]
design('rptOrders', 'Order Reports', [
    section('ReportHeader', 1700, [label('lblCompanyName', '', 0, 0, W, 300, align='center', size=12, bold=True),
                                   label('lblTop', 'Company Address', 0, 320, W, 460, align='center', canGrow=True),
                                   label('lblTax', '', 0, 800, W // 2, 260), label('lblDlNos', '', W // 2, 800, W // 2, 260, align='right'),
                                   label('lblHeading', 'Order', 0, 1100, W, 300, align='center', size=12, bold=True)]),
    section('PageHeader', 0, []),
    section('GroupHeader', h, gh, 0, 'OrderHeader'),
    section('Detail', LINE_H, row([('sl', 'SlNo'), ('m', 'MnfCode'), ('n', 'ItemName'), ('u', 'Unit', Q), ('q', 'Qty', Q, 'right'),
                                  ('r', 'Rate', A, 'right'), ('a', 'Amount', A, 'right')], g), 1),
    section('GroupFooter', 1140, [line('linFooter', 20, W)] + of, 0, 'OrderFooter'),
    section('PageFooter', 0, []), section('ReportFooter', 0, [])], W, False, data='dePurchase.cmdOrders')

g = cols_at([('n', 3.5), ('d', 3.5), ('u', 1.3), ('q', 1.5)], W)
design('rptOrderForm', 'Order Form', [
    section('ReportHeader', 2300, [label('lblCompanyName', '', 0, 0, W, 600, align='center', size=12, bold=True),
                                   label('lblAddress', '', 0, 620, W, 340, align='center', canGrow=True),
                                   label('lblHeading', '', 0, 980, W, 300, align='center', bold=True),
                                   label('lblTax', '', 0, 1300, W // 2, 260), label('lblDlNos', '', W // 2, 1300, W // 2, 260, align='right'),
                                   label('lblMs', 'M/s', 0, 1640, 800, bold=True),
                                   label('lblDLNo', 'D. L No ......................................................................', 5000, 1640, 6000, align='right'),
                                   label('lblDateTin', 'Date ..................................... TIN no..........................', 5000, 1920, 6000, align='right')]),
    section('PageHeader', 280, [label('lblPage', 'Page %p of %P', W - 2000, 0, 2000, align='right')]),
    section('GroupHeader', 620, [text('MnfName', 0, 0, W, '', 'center', bold=True, size=10)] +
            [dict(c, y=300) for c in caps(g, [('n', 'Product'), ('d', 'Composition'), ('u', '  Pack'), ('q', 'Qty', '', 'center')])] +
            [line('linCaptions', 570, W)], 0, 'ManufacturerHeader'),
    section('Detail', LINE_H, row([('n', 'ItemName'), ('d', 'Description'), ('u', 'Unit', '', 'center')], g), 1),
    section('GroupFooter', 0, [], 0, 'ManufacturerFooter'),
    section('PageFooter', 0, []), section('ReportFooter', 0, [])], W, True, SALES, data='DeStock.cmdOrderForm')

# ------------------------------------------------------------------ grid print
def grid_design(name, width, n, landscape):
    step = width // n
    ph = [ctl('box', 'shpFrame', 0, 0, width, 400),
          label('lblReportName', '', 100, 60, width - 200, 300, align='center', size=11, bold=True),
          label('lbltime', ' %T %D', 0, 440, 3000), label('lblpage', 'Page %p of %P', width - 3000, 440, 3000, align='right'),
          label('lblHeading', '', 0, 720, width, 300, align='center', size=11, bold=True)]
    det, rf = [], [line('linTotal', 20, width)]
    for k in range(1, n + 1):
        x = (k - 1) * step
        ph.append(label('Label%d' % k, 'Field%d:' % k, x, 1060, step - 100, bold=True))
        fname = 'txtField%d' % k if k <= 10 else 'txtfield%d' % k
        det.append(text('Field%d' % k, x, 0, step - 100, name=fname))
        rf.append(label('LabelSum%d' % k, 'Field%d:' % k, x, 60, step - 100, bold=True))
    ph.append(line('linCaptions', 1340, width))
    design(name, '', [company_header(width, address=True, heading_in_page=True), section('PageHeader', 1400, ph),
                      section('Detail', LINE_H, det), section('PageFooter', 0, []), section('ReportFooter', 360, rf)],
           width, False, unload=True, load='landscape' if landscape else '', landscape=landscape)

grid_design('rptVerticalprint', 11535, 10, False)
grid_design('rptHorizontalprint', 15810, 19, True)
