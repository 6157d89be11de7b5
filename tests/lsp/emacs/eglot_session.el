;;; eglot_session.el --- Emacs 28 with eglot and linewright lsp, run in batch mode
;;; on one file: emacs --batch -Q -l eglot_session.el FILE. Environment:
;;;   LW_PROGRAM      the linewright program
;;;   LW_OUT          where the buffer is written after formatting
;;;   LW_DIAGNOSTICS  where the diagnostics received are written, one a line:
;;;                   LINE(from 0) SEVERITY SOURCE: MESSAGE
;;;   LW_RANGE        "FIRST,LAST" (lines from 1): the region of those lines
;;;                   is formatted instead of the whole buffer
;;; Exits with status 0 when every step worked, 1 (and a message) when one
;;; did not.

;; Debian's elpa-eglot (and the project.el it needs) outside site-start, which -Q skips.
(dolist (dir (file-expand-wildcards "/usr/share/emacs/site-lisp/elpa/*"))
  (add-to-list 'load-path dir))
(require 'eglot)

(defun lw-fail (text)
  (message "eglot: %s" text)
  (kill-emacs 1))

(define-derived-mode vb-mode prog-mode "VB"
  "Visual Basic sources, served by linewright lsp."
  (setq-local indent-tabs-mode nil)
  (setq-local tab-width 2))
(add-to-list 'eglot-server-programs `(vb-mode . (,(getenv "LW_PROGRAM") "lsp")))
;; The file's folder is its project: no version control around it here.
(add-hook 'project-find-functions (lambda (dir) (cons 'transient dir)))

(defvar lw-received nil "A publishDiagnostics has come.")
(advice-add 'eglot-handle-notification :after
            (lambda (_server method &rest _)
              (when (eq method 'textDocument/publishDiagnostics) (setq lw-received t))))

(find-file (car command-line-args-left))
(vb-mode)
;; eglot-ensure waits for the next command, which batch mode never runs.
(apply #'eglot (eglot--guess-contact))
(unless (eglot-current-server) (lw-fail "the server did not start"))
(let ((waits 0))
  (while (and (not lw-received) (< waits 400))
    (accept-process-output nil 0.05)
    (setq waits (1+ waits))))
(unless lw-received (lw-fail "no diagnostics came"))

(let ((lines nil))
  (dolist (diagnostic (or eglot--diagnostics (flymake-diagnostics)))
    (let ((text (flymake-diagnostic-text diagnostic)))
      (push (format "%d %d %s"
                    (1- (line-number-at-pos (flymake-diagnostic-beg diagnostic)))
                    (if (eq (flymake-diagnostic-type diagnostic) 'eglot-warning) 2 1)
                    text)
            lines)))
  (with-temp-file (getenv "LW_DIAGNOSTICS")
    (insert (mapconcat #'identity (sort lines #'string<) "\n"))
    (when lines (insert "\n"))))

(let ((range (getenv "LW_RANGE")))
  (if (and range (string-match "\\([0-9]+\\),\\([0-9]+\\)" range))
      (let ((first (string-to-number (match-string 1 range)))
            (last (string-to-number (match-string 2 range))))
        (eglot-format (save-excursion (goto-char (point-min)) (forward-line (1- first)) (point))
                      (save-excursion (goto-char (point-min)) (forward-line (1- last)) (line-end-position))))
    (eglot-format-buffer)))
(let ((coding-system-for-write buffer-file-coding-system))
  (write-region (point-min) (point-max) (getenv "LW_OUT")))
(eglot-shutdown (eglot-current-server))
(kill-emacs 0)
